/*
 * kxlib: the host interface to the motion controller board of a laser cutting and
 * engraving machine.
 *
 * Every function returns a status: 0 is success. The send path's values pass through
 * many functions unchanged: 1 no link, nothing to send, no or a bad acknowledgement;
 * 2 the controller refused the frame; 4 a short network send. Out-values are written
 * only on success unless a function says otherwise.
 *
 * The library keeps one process-wide link. Calls must not overlap: the host makes them
 * from one thread at a time.
 */
#ifndef KXLIB_H
#define KXLIB_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(KXLIB_BUILDING)
#    define KX_API __declspec(dllexport)
#  else
#    define KX_API __declspec(dllimport)
#  endif
#  define KX_CALL __stdcall
#else
#  define KX_API __attribute__((visibility("default")))
#  define KX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Link: transports and configuration ---------------------------------------- */

/* Opens the link. mode 0: serial (port above 2 names COM port n, clamped to 256; 0..2
 * find the USB serial adapter, else FTDI USB device 0); mode 1: UDP/stream to the dotted
 * IPv4 address `ip`; other modes: the network with the stored address.
 * 0 opened; 1 missing or malformed address, transport failed, board id unreadable;
 * 2 the controller is of another model (link closed again). */
KX_API uint32_t KX_CALL KX_Open(int16_t mode, uint16_t port, const char* ip);
/* Closes every handle of the link. Always 0. */
KX_API uint32_t KX_CALL KX_Close(void);
/* use_fixed != 0: bind `port` locally at the next open (0 picks an ephemeral port);
 * else 40200. Always 0. */
KX_API uint32_t KX_CALL KX_SetIPPort(uint32_t use_fixed, uint16_t port);
/* on != 0: the stream link (no frame sum) from the next open. Always 0. */
KX_API uint32_t KX_CALL KX_SetTCPOnOff(uint32_t on);

/* ---- Raw sending ----------------------------------------------------------------- */

/* Scrambles `count` bytes in place and sends them as one frame. Send-path status;
 * 1 for count <= 0 or a missing buffer; 1 for more than 1998 bytes on UDP. */
KX_API uint32_t KX_CALL KX_SendCommand(uint8_t* bytes, int32_t count);
/* Sends `count` already scrambled bytes unchanged as one frame. Send-path status. */
KX_API uint32_t KX_CALL KX_WritePort(const uint8_t* bytes, uint32_t count);

/* ---- Raw registers (values as the five Packed35 bytes, most significant first) ---- */

/* Reads a register (DA 00). 0 with raw[5] filled; 1 missing buffer or no valid reply. */
KX_API uint32_t KX_CALL KX_ReadParam(uint16_t address, uint8_t* raw);
/* As KX_ReadParam with the second read form (DA 02). */
KX_API uint32_t KX_CALL KX_ReadParam2(uint16_t address, uint8_t* raw);
/* Wide read (DA 06). 0 with wide[10] filled; 1 missing buffer or no valid reply. */
KX_API uint32_t KX_CALL KX_ReadParam_New(uint16_t address, uint8_t* wide);
/* Writes raw[5] to a register (DA 01, value twice). 1 missing buffer; else send status. */
KX_API uint32_t KX_CALL KX_WriteParam(uint16_t address, const uint8_t* raw);
/* Wide write (DA 10) of wide[10]. 1 missing buffer; else send status. */
KX_API uint32_t KX_CALL KX_WriteParam_New(uint16_t address, const uint8_t* wide);

/* ---- Controller identity and status ---------------------------------------------- */

/* Configures the controller model (its model code) for the next open; stream models
 * switch to the stream link. 0; 1 unknown code, nothing changed. */
KX_API uint32_t KX_CALL KX_SetCardType(uint32_t model_code);

/* @@identity@@ */

/* ---- Process control and manual motion ------------------------------------------- */

/* @@motion@@ */

/* ---- Board and extension inputs and outputs -------------------------------------- */

/* @@board_io@@ */

/* ---- Controller documents and job download --------------------------------------- */

/* @@documents@@ */
/* Document indexes: 0 becomes 1; above the catalogue size (99, or 1119 on the models
 * named per function) becomes that size. A missing out-pointer gives 1, nothing sent.
 * Element index: 0 to 9. */

/* Number of stored documents (register 0x205). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetTotalDocNum(uint32_t* count);
/* Index of the document selected for work (register 0x305). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetSelDocumentIndex(uint16_t* index);
/* Running time of a document as the controller keeps it (M4: 1119 documents; M8/M9: index
 * not limited). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetDocumentTime(uint16_t index, uint32_t* time);
/* Asks the controller to work out a document's time (M4: 1119). Send status. */
KX_API uint32_t KX_CALL KX_CalDocumentTime(uint16_t index);
/* Selects a document for work (M4: 1119). Send status. */
KX_API uint32_t KX_CALL KX_StrtSelDocument(uint16_t index);
/* Selects a document and awaits the answer (M4: 1119). 0 accepted; 2 declined; 1 no or a
 * wrong answer; 0xFFFFFFFF the send failed. */
KX_API uint32_t KX_CALL KX_StrtSelDocumentEx(uint16_t index);
/* Selects the document by the first 8 bytes of its name. 0 accepted; 2 declined; 1 no or
 * a wrong answer; 3 missing or empty name; 0xFFFF the send failed. */
KX_API uint32_t KX_CALL KX_StrtSelDocumentExx(const char* name);
/* Deletes a document, in three command forms (M4: 1119). Send status. */
KX_API uint32_t KX_CALL KX_DeleteDocument(uint16_t index);
KX_API uint32_t KX_CALL KX_DeleteDocumentEx(uint16_t index);
KX_API uint32_t KX_CALL KX_DeleteDocument2(uint16_t index);
/* A document's name into name[96] (zero-terminated, at most 96 bytes written; M4: 1119).
 * 0; 2 send failed, or no or a wrong reply; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetDocumentName(uint16_t index, char* name);
/* The name of the last downloaded document into name[96]. 0; 2 send failed; 1 read
 * failed; 3 no or a wrong reply; 4 wrong reply tail. */
KX_API uint32_t KX_CALL KX_QueryLastFileName(char* name);
/* Number of stored pages (M8/M9: 1119). *pages is set to 0 first. 0; 2 send failed;
 * 1 missing or wrong reply; 3 (M8/M9) reply for another document. */
KX_API uint32_t KX_CALL KX_GetDocumentPageNum(uint16_t index, uint32_t* pages);
/* One page of stored job bytes into buffer[2112] (page 0 without its name area), length
 * in *length (M8/M9: 1119). 0 more pages follow; 4 last page (ends with the end command);
 * 1 missing buffer, send or receive failed, wrong reply; 2 bad sum or (M8/M9) another
 * document; 3 no job bytes on the page. Nothing written unless 0 or 4. */
KX_API uint32_t KX_CALL KX_GetDocumentPageData(uint16_t index, uint32_t page, uint8_t* buffer, uint32_t* length);
/* Ends a page transfer (M8/M9: 1119). 0 sent; 2 not. */
KX_API uint32_t KX_CALL KX_GetDocumentDataEnd(uint16_t index);
/* Highest element index of a document (M8/M9: 1119). 0; 4 and 3 codes 62 and 63 (nothing
 * handed out); 2 another document; 0xFFFFFFFF send failed or missing or wrong reply. */
KX_API uint32_t KX_CALL KX_GetMaxElementIndex(uint16_t index, uint16_t* max_index);
/* Element queries (M8/M9: 1119; target count: M4, 1119). 0; 1 element above 9 or missing
 * out-pointer (nothing sent), or (work and target counts) the two copies differ;
 * 2 another element (or document); 3 another document; 0xFFFFFFFF send failed or missing
 * or wrong reply. Name: 8 bytes, no terminator. Size: millimetres. */
KX_API uint32_t KX_CALL KX_GetElementName(uint16_t index, uint16_t element, uint8_t* name);
KX_API uint32_t KX_CALL KX_GetElementSize(uint16_t index, uint16_t element, double* width, double* height);
KX_API uint32_t KX_CALL KX_GetElementWorkNum(uint16_t index, uint16_t element, uint16_t* count);
KX_API uint32_t KX_CALL KX_GetElementTargetNum(uint16_t index, uint16_t element, uint32_t* count);
/* Number of the current document. *number is set to 0 first. 0; 2 (M8/M9) none, number
 * 16383; 0xFFFFFFFF send failed or missing or wrong reply. */
KX_API uint32_t KX_CALL KX_GetCurFileNO(uint16_t* number);
/* Flag information of a document into buffer[812] (four bytes a value, most significant
 * first), byte count in *length, set to 0 once the request is sent (M4: 1119). 0; 2 none;
 * 3 another document; 4 count below 1; 5 count not a multiple of 5; 0xFFFFFFFF send failed,
 * or missing, wrong or cut short reply. */
KX_API uint32_t KX_CALL KX_GetFileFlagInfo(uint16_t index, uint8_t* buffer, uint16_t* length);
/* Sets a document's work-number limit (index 1 to 99 on every model). Send status. */
KX_API uint32_t KX_CALL KX_ModifyFileWorkNumLmt(uint16_t index, uint32_t limit);
/* Opens a download of the job that follows under this name. 1 missing or empty name, or a
 * name above 1993 bytes on UDP (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_StrtDownFile(const char* name);
/* Sends the related-file command D8 70. Send status. */
KX_API uint32_t KX_CALL KX_DownRelateFile(void);

/* ---- Job composing ------------------------------------------------------------------ */

/* @@composer@@ */

/* ---- Machine parameters, counters and logs ------------------------------------------ */

/* @@params@@ */

/* ---- Job file reading -------------------------------------------------------------- */

/* @@jobfile@@ */

/* ---- Firmware and font update ------------------------------------------------------- */

/* @@update@@ */
/* Checks a firmware update file. 0 valid; 1 cannot be opened or read; 2 shorter than
 * its 38588-byte header, a wrong header size, or a board id count outside 1..50;
 * 3 the stored file size differs from the file's length; 4 the body's byte sum differs. */
KX_API uint16_t KX_CALL KX_IsValidUPDFile(const char* path);
/* Tests that the connected controller's board id is listed in the update file's header.
 * 0 listed; 1 the header cannot be read (file not longer than 38588 bytes); 2 a count of
 * 0 or above 100, or not listed; 65535 the board id cannot be read from the controller. */
KX_API uint16_t KX_CALL KX_CheckUPDRight(const char* path);
/* Checks a raw image file (".BIN", ".UPD" or ".HEX", any case) for size class 0, 1 or 2
 * (256 KiB, 512 KiB, 1 MiB). 0 acceptable; 1 wrong extension, size class or ".HEX"
 * content (not exactly one digit pair per image byte after 16 leading bytes); 2 cannot
 * be opened or read, or a ".BIN"/".UPD" file above the size limit. */
KX_API uint16_t KX_CALL KX_IsUpdateFileValid(const char* path, uint16_t size_class);
/* Stores a raw image (102401 bytes up to the size limit of size_class, beginning with
 * "TIPA\rYSX") at `target`: the 32-bit `word` little-endian, then the scrambled image.
 * 0 written; 1 any failure (no file is left at `target` by a failed write). */
KX_API uint16_t KX_CALL KX_SaveUPDFile(uint16_t size_class, const char* raw_path, const char* target,
                                       uint32_t word);
/* Sends a firmware update file to the controller in pieces of 1024 bytes, 10 ms apart,
 * and waits 1000 ms after the last. 0 sent; 1 the file cannot be read or a piece was not
 * sent (the transfer stops there); 2 its image kind or length allows no transfer image. */
KX_API uint16_t KX_CALL KX_Upgrade(const char* path);
/* Sends a font file's image (225286 bytes, 221 pieces, no pauses) to the controller.
 * 0 sent; 1 a piece was not sent (the transfer stops there); 2 the font file cannot be
 * loaded (unreadable, more than 7040 records, or a record with a wrong sum). */
KX_API uint16_t KX_CALL KX_UpgradFontFile(const char* path);

/* ---- Library extensions -------------------------------------------------------------- */

/* @@extensions@@ */
/* Library extension: follows a firmware or font transfer. `callback` is called on the
 * caller's thread after each piece that went out (on the network: was acknowledged),
 * with the pieces sent so far and the pieces in all, and `user` passed through. NULL stops the calls. The transfer
 * functions behave the same with or without a callback. Always 0. */
typedef void (KX_CALL *KX_TransferProgress)(uint32_t pieces_sent, uint32_t pieces_total, void* user);
KX_API uint32_t KX_CALL KX_SetTransferProgress(KX_TransferProgress callback, void* user);

#ifdef __cplusplus
}
#endif

#endif /* KXLIB_H */
