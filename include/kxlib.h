/*
 * kxlib: the host interface to the motion controller board of a laser cutting and
 * engraving machine.
 *
 * Every function returns a status: 0 is success. The send path's values pass through
 * many functions unchanged: 1 no link, nothing to send, no or a bad acknowledgement;
 * 2 the controller refused the frame; 4 a short network send. Out-values are written
 * only on success unless a function says otherwise.
 *
 * Everything the library keeps between calls (the link, the job in composition, the
 * records, the loaded job file) belongs to a session; a thread's calls act on the session
 * it selected with KX_SessionUse, the default session unless it selected another. Calls on
 * one session are serialised by that session's lock: a call that waits on the link (up to
 * one second for a silent controller) holds it, so a status poll on one thread waits for
 * the frame another thread is streaming on the same session, never interleaves with it.
 * Calls on different sessions run side by side.
 */
#ifndef KXLIB_H
#define KXLIB_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(KXLIB_BUILDING)
#    define KX_API __declspec(dllexport)
#  elif defined(KXLIB_STATIC)
/*   linked from the static library, not imported from kxlib.dll */
#    define KX_API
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
 * 0 opened; 1 missing or malformed address, transport failed, board id unreadable, or
 * (UDP) the local port is held by another socket, another process's link included: the
 * port is bound for this link alone; 2 the controller is of another model (link closed
 * again). */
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

/* The model codes of the controller boards, for KX_SetCardType and KX_GetCardType. */
#define KX_MODEL_M1 0x3A170002u
#define KX_MODEL_M2 0x3B250002u
#define KX_MODEL_M3 0x3B250003u
#define KX_MODEL_M4 0x3B250004u
#define KX_MODEL_M5 0x3B280002u
#define KX_MODEL_M6 0x3C510002u
#define KX_MODEL_M7 0x3C510003u
#define KX_MODEL_M8 0x5D600001u
#define KX_MODEL_M9 0x5D600002u

/* Configures the controller model (its model code) for the next open; stream models
 * switch to the stream link. 0; 1 unknown code, nothing changed. */
KX_API uint32_t KX_CALL KX_SetCardType(uint32_t model_code);

/* @@identity@@ */
/* Status flags of register 0x200, each 0 or 1. */
typedef struct MachineStatus {
  uint32_t moving; /* bit 0, as KX_IsMove gives it */
  uint32_t bit1;
  uint32_t bit2;
  uint32_t bit9;
  uint32_t bit10;
  uint32_t bit15;
} MachineStatus;

/* Run information: three positions in millimetres and eight flags, each 0 or 1, from
 * the status word's bits 0, 1, 2, 15, 16, 24, 18 (0 while bit 20 is set) and 20. */
typedef struct RunInfo {
  double position[3];
  uint8_t flag[8];
} RunInfo;

/* Size of the text buffer KX_GetManiboardVer fills, terminating zero included. */
#define KX_MAINBOARD_VERSION_SIZE 96

/* Opens the link (mode and port as for KX_Open, address as dotted text), reads the
 * board id, closes the link. 0 with *model_code (0 for a board not reported); 1 missing
 * address or out-pointer; 0xFFFFFFFF link not opened or board id unreadable. */
KX_API uint32_t KX_CALL KX_GetCardType(uint16_t mode, uint16_t port, const char* address, uint32_t* model_code);
/* Mainboard version text into text[KX_MAINBOARD_VERSION_SIZE], zero-terminated.
 * 0; 1 missing buffer or no valid reply. */
KX_API uint32_t KX_CALL KX_GetManiboardVer(char* text);
/* Status flags of register 0x200. 0; 1 missing record or failed read. */
KX_API uint32_t KX_CALL KX_GetMachineStauts(MachineStatus* status);
/* *moving = 1 while the machine moves, else 0. 0; 1 missing out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_IsMove(uint32_t* moving);
/* Position of axis 1..8 in millimetres. 0; 1 other axis (nothing sent), missing
 * out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_GetAxisPos(uint16_t axis, double* position);
/* Run information. 0; 1 missing record or no valid reply. */
KX_API uint32_t KX_CALL KX_ReadRunInfo(RunInfo* info);
/* Warning word of the controller. 0; 1 missing out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_GetCardWarning(uint32_t* warning);
/* Sets the controller clock to the minute. Years 2000..2099 or 0..99 (other years
 * above 99 become 99); month 1..12, day 1..31, hour 0..23, minute 0..59, each held to
 * its range. Send status. */
KX_API uint32_t KX_CALL KX_SetSystemTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                         uint16_t minute);
/* Reads the controller clock; the year as 2000 + its two digits. 0; 1 missing
 * out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_GetSystemTime(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                                         uint16_t* minute);

/* ---- Process control and manual motion ------------------------------------------- */

/* @@motion@@ */
/* Stop, pause and resume the running job. Send status. */
KX_API uint32_t KX_CALL KX_StopProcess(void);
KX_API uint32_t KX_CALL KX_PauseProcess(void);
KX_API uint32_t KX_CALL KX_RestoreProcess(void);
/* Homing of X and Y, Z, U, A, B; focusing of Z. Send status. */
KX_API uint32_t KX_CALL KX_HomeXY(void);
KX_API uint32_t KX_CALL KX_HomeZ(void);
KX_API uint32_t KX_CALL KX_HomeU(void);
KX_API uint32_t KX_CALL KX_HomeA(void);
KX_API uint32_t KX_CALL KX_HomeB(void);
KX_API uint32_t KX_CALL KX_FocusZ(void);
/* Presses panel key 16..28. 2 other key (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_KeyDown(uint16_t key);
/* Releases panel key 0..12. 2 other key (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_KeyUp(uint16_t key);
/* Beeper value, carried in 14 bits (higher bits are dropped). Send status. */
KX_API uint32_t KX_CALL KX_SetRing(uint16_t value);
/* Engraving speed in millimetres per time unit (travels as micrometres). Send status. */
KX_API uint32_t KX_CALL KX_SetEngVel(double speed);
/* Minimum power of laser 1, and of laser 2 when second_laser != 0, in percent (held to
 * 0..100). 1 the first send failed (the second is not sent); else 0 or laser 2's send
 * status. */
KX_API uint32_t KX_CALL KX_ExSetMinPower(double laser1, double laser2, int32_t second_laser);
/* Maximum power, as KX_ExSetMinPower. */
KX_API uint32_t KX_CALL KX_ExSetMaxPower(double laser1, double laser2, int32_t second_laser);
/* Moves axis 1..5 to `position` mm (axis 5: X to `position` and Y to `second`), mode
 * 0..3. 1 axis or mode out of range (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_AxisMove(uint16_t axis, double position, double second, uint8_t mode);
/* Moves axis 1..6 to `position` mm, mode 0..3. 1 axis or mode out of range; else send status. */
KX_API uint32_t KX_CALL KX_AxisMoveEx(uint16_t axis, double position, uint8_t mode);
/* Moves X and Y together (mm), mode 0..3. 1 mode out of range; else send status. */
KX_API uint32_t KX_CALL KX_AxisMoveXY(double x, double y, uint8_t mode);
/* Shows `length` (1..120) bytes of text on the controller panel. 1 missing text or
 * length out of range (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_SendTextToHMI(const uint8_t* text, uint16_t length);

/* ---- Board and extension inputs and outputs -------------------------------------- */

/* @@board_io@@ */
/* Main-board input word. 0; 0xFFFFFFFF command not sent; 1 missing out-pointer,
 * missing or wrong reply. */
KX_API uint32_t KX_CALL KX_Board_GetInput(uint32_t* word);
/* Main-board output word; statuses as KX_Board_GetInput. */
KX_API uint32_t KX_CALL KX_Board_GetOutput(uint32_t* word);
/* Switches main-board output line 0..31 on (state != 0) or off. 1 line above 31
 * (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_Board_Output(uint16_t line, int32_t state);
/* Extension-board input word. 0; the send status when not 0; 1 missing out-pointer,
 * missing or wrong reply; 2 the reply's two copies of the word differ. */
KX_API uint32_t KX_CALL KX_Ex_GetInput(uint32_t* word);
/* Extension-board output word; statuses as KX_Ex_GetInput. */
KX_API uint32_t KX_CALL KX_Ex_GetOutput(uint32_t* word);
/* Extension-board outputs: two words, sent second first. Send status. */
KX_API uint32_t KX_CALL KX_Ex_Output(uint32_t first, uint32_t second);
/* Extension output word through the job command set. 0; the send status when not 0;
 * 1 missing out-pointer, missing or wrong reply. */
KX_API uint32_t KX_CALL KX_Ex_wGetOutput(uint32_t* word);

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

/* Job composing. Lengths are millimetres (double) carried as micrometres; powers are
 * percentages; speeds are carried x1000. Every composing function returns 0, or 1 for a
 * refused argument (nothing written) or a failed write: no open job file in file mode, a
 * failed file write, or a failed batch down the link (kept and sent again by the next
 * call that sends; the failing call's own commands are not kept and the positions and
 * axis memory stay as they were, so the host calls it again). Byte arguments carried
 * unchanged (layer numbers, counts, indexes) must be below 128. */

/* Starts a job: into the file at `path` (created or emptied), or down the link when
 * `path` is null or empty. 0; 1 the file cannot be created, or the path names what is no
 * regular file (a FIFO, a device, a folder: refused at once and left as it is). */
KX_API uint32_t KX_CALL KX_StrtWFile(const char* path);
/* Move to (x, y) mm: absolute first, then relative when the step fits. 0; 1. */
KX_API uint32_t KX_CALL KX_wMoveTo(double x, double y);
/* Line to (x, y) mm, adding to the job's line length; nothing written for no step. 0; 1. */
KX_API uint32_t KX_CALL KX_wLineTo(double x, double y);
/* Start of processing (D8 00). 0; 1. */
KX_API uint32_t KX_CALL KX_wStrtProcess(void);
/* Absolute processing (E6 01). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetAbsProcess(void);
/* End of a block (E7 00). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetBlockEnd(void);
/* Temporary end (EC); pushes out everything buffered. 0; 1. */
KX_API uint32_t KX_CALL KX_wTempEnd(void);
/* Top-left corner of the processed area, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetProcessTopLeft(double x, double y);
/* Bottom-right corner of the processed area, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetProcessBottomRight(double x, double y);
/* Writes the line length (register 800, whole mm) and the end D7, pushes everything out
 * and closes the job file. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFileEnd(void);

/* Layer speed, mm per time unit. 0; 1 layer >= 128 or a failed write. */
KX_API uint32_t KX_CALL KX_wPListVel(uint8_t layer, double speed);
/* Layer minimum power, %, of laser 1 or 2. 0; 1 another laser, layer >= 128, failed write. */
KX_API uint32_t KX_CALL KX_wPListMinP(uint8_t layer, uint16_t laser, double power);
/* Layer maximum power, %, of laser 1 or 2. 0; 1 as KX_wPListMinP. */
KX_API uint32_t KX_CALL KX_wPListMaxP(uint8_t layer, uint16_t laser, double power);
/* Layer minimum power of laser 1..16 (clamped), % clamped to 0..100. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListMinPEx(uint8_t layer, uint16_t laser, double power);
/* Layer maximum power of laser 1..16 (clamped), % clamped to 0..100. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListMaxPEx(uint8_t layer, uint16_t laser, double power);
/* Layer colour, 32 bits unchanged. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListColor(uint8_t layer, uint32_t colour);
/* Number of layers. 0; 1 count >= 128 or a failed write. */
KX_API uint32_t KX_CALL KX_wPListMaxLayer(uint8_t count);
/* Layer number, clamped to 127. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerNum(uint8_t layer);
/* Work mode 1..4 (any other value writes 0). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetWorkMode(uint8_t mode);
/* Layer device: 1, or any other value. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerDevice(int8_t device);
/* Blower on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerBlower(int32_t on);
/* Material layer, clamped to 1..50. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMatLayer(uint16_t layer);
/* Forced engraving speed, mm per time unit. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetForceEngVel(double speed);
/* Axis speed, mm per time unit. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetAxisVel(double speed);
/* Laser 1 on delay, clamped to 0..30000, carried x1000. 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOn(double delay);
/* Laser 1 off delay, clamped to 0..30000, carried x1000. 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOff(double delay);
/* Laser 2 on delay, carried x1000 (no clamp). 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOn2(double delay);
/* Laser 2 off delay, carried x1000 (no clamp). 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOff2(double delay);
/* Laser interval, at most 40, carried x1000000; 0 or less (or NaN) writes nothing. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLaserInterval(double interval);
/* Job minimum power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetMinPower(double power1, double power2, int32_t both);
/* Job maximum power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetMaxPower(double power1, double power2, int32_t both);
/* Immediate power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetImdPower(double power1, double power2, int32_t both);
/* End power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetEndPower(double power1, double power2, int32_t both);
/* Through power % of laser 1 or 2. 0; 1 another laser or a failed write. */
KX_API uint32_t KX_CALL KX_wSetThroughPower(uint16_t laser, double power);
/* Job minimum power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMinPowerEx(uint16_t laser, double power);
/* Job maximum power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMaxPowerEx(uint16_t laser, double power);
/* Job through power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetThroughPowerEx(uint16_t laser, double power);
/* Sends the minimum power % of laser 1..16 to the controller at once. Send-path status. */
KX_API uint32_t KX_CALL KX_SetMinPowerEx(uint16_t laser, double power);
/* Sends the maximum power % of laser 1..16 to the controller at once. Send-path status. */
KX_API uint32_t KX_CALL KX_SetMaxPowerEx(uint16_t laser, double power);
/* Laser tube enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaserTube(int32_t tube1, int32_t tube2);
/* Four laser tube enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaserTubeEx(int32_t tube1, int32_t tube2, int32_t tube3, int32_t tube4);
/* Four extension I/O enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnExIO(int32_t io1, int32_t io2, int32_t io3, int32_t io4);
/* Reference point mode 1, 2 or other; on model M6 followed by CA 30. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetRefPointMode(uint8_t mode);

/* Start of an array (value below 128). 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayStrt(uint8_t value);
/* Array copies (0 taken as 1, at most 16383 each) and spacings, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayRepeat(uint16_t count1, uint16_t count2, double spacing1, double spacing2);
/* Array step, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayAdd(double x, double y);
/* Array mirroring: four choices (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4);
/* Array minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMinPoint(double x, double y);
/* Array maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMaxPoint(double x, double y);
/* End of an array: its lines count once per copy. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayEnd(void);
/* Feed repeat count and distance, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFeedRepeat(uint32_t count, double distance);
/* Element flag. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementFlag(void);
/* Highest element index 0..9. 0; 1 above 9 or a failed write. */
KX_API uint32_t KX_CALL KX_wSetElementMaxIndex(uint8_t index);
/* Highest element name index 0..9. 0; 1 above 9 or a failed write. */
KX_API uint32_t KX_CALL KX_wSetElementNameMaxIndex(uint8_t index);
/* Element index, clamped to 9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementIndex(uint8_t index);
/* Element name index, clamped to 9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementNameIndex(uint8_t index);
/* Current element index (below 128). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetCurElementIndex(uint8_t index);
/* Element name of 1..8 characters (low 16 bits of `length`). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementName(const char* text, uint32_t length);
/* Element counter name of 1..8 characters; index below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountName(uint8_t index, const char* text, uint16_t length);
/* Start of counted element 0..9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountStart(uint8_t index);
/* Start of counted element 0..9 with a count clamped to 1..50. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountStartEx(uint8_t index, int32_t count);
/* End of a counted element. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountEnd(void);
/* Target count of element 0..9, clamped to 0..65535. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementTargetNum(uint16_t index, int32_t target);
/* Element array copies (at most 16383 each) and spacings, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArray(uint16_t count1, uint16_t count2, double spacing1, double spacing2);
/* Element array step, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayAdd(double x, double y);
/* Element array minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMinPoint(double x, double y);
/* Element array maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMaxPoint(double x, double y);
/* Element array mirroring: four choices (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4);
/* Block cutting on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetEnableBlockCutting(int32_t on);
/* Feed auto calibration on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFeedAutoCal(int32_t on);
/* Flag information: `length` bytes (at most 7996 to a file, 796 down the link). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFlagInfo(const uint8_t* data, uint16_t length);

/* Axis 1..5 move (5: X value1 and Y value2 together), mm; mode 0 abs, 1 abs line, 2 rel,
 * 3 rel line. A move to where the axis is, or of zero, writes nothing. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMove(uint16_t axis, double value1, double value2, uint16_t mode);
/* Axis 1..6 move, mm; mode as KX_wAxisMove. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMoveEx(uint16_t axis, double value, int8_t mode);
/* X and Y axis move, mm; mode as KX_wAxisMove. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMoveXY(double x, double y, int8_t mode);
/* Relative move (line when `line` is non-zero) of axis (low 6 bits), mm, into the job. 0; 1. */
KX_API uint32_t KX_CALL KX_AxisRelMove(uint8_t axis, double distance, int32_t line);
/* Sets the zero of axis 1..8 (clamped) and forgets its position. 0; 1. */
KX_API uint32_t KX_CALL KX_wZeroAxis(uint16_t axis);
/* Z axis mapping 0..3. 0; 1 above 3 or a failed write. */
KX_API uint32_t KX_CALL KX_wMapAxisZ(uint16_t mapping);
/* U axis mapping 0..3. 0; 1 above 3 or a failed write. */
KX_API uint32_t KX_CALL KX_wMapAxisU(uint16_t mapping);
/* Delay, carried unchanged. 0; 1. */
KX_API uint32_t KX_CALL KX_wAddDelay(uint32_t delay);
/* Document minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDocMinPoint(double x, double y);
/* Document maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDocMaxPoint(double x, double y);
/* Layer minimum point, mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMinPoint(uint8_t layer, double x, double y);
/* Layer maximum point, mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMaxPoint(uint8_t layer, double x, double y);
/* Layer minimum point (second form), mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMinPointEx(uint8_t layer, double x, double y);
/* Layer maximum point (second form), mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMaxPointEx(uint8_t layer, double x, double y);
/* Pen offset, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPenOffset(double x, double y);
/* Laser offset, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLaserOffset(double x, double y);
/* Second-laser offset on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaser2Offset(int32_t on);
/* Display offset, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDisplayOffset(double x, double y);
/* Sets outputs (value2 is written first). 0; 1. */
KX_API uint32_t KX_CALL KX_Ex_wOutput(uint32_t value1, uint32_t value2);
/* Waits for inputs (value2 is written first). 0; 1. */
KX_API uint32_t KX_CALL KX_Ex_wWaitInput(uint32_t value1, uint32_t value2);
/* Work-number limit of the file, clamped to 65535. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFileWorkNumLmt(uint32_t limit);

/* ---- Machine parameters, counters and logs ------------------------------------------ */

/* @@params@@ */
/* Writes the servo delay (register 0x133, x1000 on the wire, truncated). The write's status. */
KX_API uint16_t KX_CALL KX_SetServoDelay(double value);
/* 0 and the servo delay; 1 when the read fails or `value` is missing (then untouched). */
KX_API uint16_t KX_CALL KX_GetServoDelay(double* value);
/* Sets the controller's own IPv4 address a.b.c.d (register 0x110). The write's status. */
KX_API uint16_t KX_CALL KX_SetCardIP(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
/* 0 and the controller's address a.b.c.d; 1 when the read fails or a pointer is missing. */
KX_API uint16_t KX_CALL KX_GetCardIP(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
/* Asks whether the panel is locked: 0 locked; 2 not locked; 1 the read failed. */
KX_API uint16_t KX_CALL KX_HMILock(void);
/* Unlocks the panel. 0; 1 the read failed. */
KX_API uint16_t KX_CALL KX_HMIUnlock(void);
/* Reads the user parameters from the controller into the library's record (62 steps).
 * 0; else the number of the failing step (the fields of earlier steps are refreshed).
 * A failure of the first step, number 0, is reported as 0xFFFF. */
KX_API uint16_t KX_CALL KX_UploadUserPara(void);
/* Writes the library's user parameters to the controller (71 steps, ending with the
 * registers that make it take them). 0; else the failing step's number; 0xFFFF when
 * the first step fails. */
KX_API uint16_t KX_CALL KX_DownloadUserPara(void);
/* As KX_UploadUserPara for the vendor parameters (104 steps); 0xFFFF for step 0. */
KX_API uint16_t KX_CALL KX_UploadVendorPara(void);
/* As KX_DownloadUserPara for the vendor parameters (119 steps); 0xFFFF for step 0. */
KX_API uint16_t KX_CALL KX_DownloadVendorPara(void);
/* 0 and the library's value of parameter `id`, in the parameter's host unit (0x42B in
 * hours); 3 for an identifier that names no parameter or a missing `value`. No link. */
KX_API uint16_t KX_CALL KX_GetMachinePara(int32_t id, double* value);
/* Stores a parameter in the library's record (sent by the next download). 0; 3 for an
 * identifier that names no parameter or a value the parameter refuses (unchanged). */
KX_API uint16_t KX_CALL KX_SetMachinePara(int32_t id, double value);
/* Reads one parameter from the controller into the library's record and hands it out:
 * per-axis offsets 3, 4 and 12 and the user parameters 0x1501, 0x1505, 0x1508. 0; 3 for
 * any other identifier or a missing `value`; 0xFFFF when the read fails (both untouched). */
KX_API uint16_t KX_CALL KX_GetMachineParaEx(int32_t id, double* value);
/* Stores one of the parameters of KX_GetMachineParaEx and writes it to the controller at
 * once. 0; 3 for another identifier or a value refused (nothing stored or sent); 0xFFFF
 * when a read or write fails (the record keeps the new value). */
KX_API uint16_t KX_CALL KX_SetMachineParaEx(int32_t id, double value);
/* Reads any register: *value is set to 0, then to the register's value. 0; 1 failed. */
KX_API uint16_t KX_CALL KX_GetMachineParaExx(uint16_t address, uint32_t* value);
/* Writes any register. The write's status (0, 1, 2, 4). */
KX_API uint16_t KX_CALL KX_SetMachineParaExx(uint16_t address, uint32_t value);
/* Makes the controller take its parameters (rewrites 0x107 and 0x10B as read).
 * 0 or the first failing step's status. */
KX_API uint16_t KX_CALL KX_UpdateMachinePara(void);
/* Switches the vision mode (bit 3 of 0x004), then KX_UpdateMachinePara. 0 or the first
 * failing step's status. */
KX_API uint16_t KX_CALL KX_SetVisionModeOn(void);
/* As KX_SetVisionModeOn, clearing the bit. */
KX_API uint16_t KX_CALL KX_SetVisionModeOff(void);
/* Sets the position point in millimetres (sent in micrometres, rounded half away from
 * zero), then KX_UpdateMachinePara. 0 or the first failing step's status. */
KX_API uint16_t KX_CALL KX_SetPositionPoint(double x, double y);
/* 0 and the position point in millimetres; the failing read's status (x is kept when
 * only the read of y fails); 1 for a missing pointer. */
KX_API uint16_t KX_CALL KX_GetPositionPoint(double* x, double* y);
/* Event information 0..31. 0 and the value; 1 for a larger index (nothing sent), a
 * missing pointer or a failed read (value untouched). */
KX_API uint16_t KX_CALL KX_GetEventInfo(uint16_t index, uint32_t* value);
/* Custom data word 0..24. The write's status; 1 for a larger index (nothing sent). */
KX_API uint16_t KX_CALL KX_SetCustomData(uint16_t index, uint32_t value);
/* 0 and custom data word 0..24; 1 for a larger index, a missing pointer or a failed
 * read (value untouched). */
KX_API uint16_t KX_CALL KX_GetCustomData(uint16_t index, uint32_t* value);

/* Service counters and settings, in the controller's own units. Every getter: 0 and the
 * value, or 1 (a failed read or a missing pointer; the value untouched). Every setter:
 * the write's status (0, 1, 2, 4). */
/* Power-on time (0x201). */
KX_API uint16_t KX_CALL KX_GetTotalOpenTime(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetTotalOpenTime(uint32_t value);
/* Work time (0x202). */
KX_API uint16_t KX_CALL KX_GetTotalWorkTime(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetTotalWorkTime(uint32_t value);
/* Number of work runs (0x203). */
KX_API uint16_t KX_CALL KX_GetTotalWorkNum(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetTotalWorkNum(uint32_t value);
/* Time of the previous work run (0x208). */
KX_API uint16_t KX_CALL KX_GetPreWorkTime(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetPreWorkTime(uint32_t value);
/* Laser time (0x211). */
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime(uint32_t value);
/* Work time with both lasers (0x214), laser 1 (0x215), laser 2 (0x216); read only. */
KX_API uint16_t KX_CALL KX_GetWorkTime_BothLaser(uint32_t* value);
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser1(uint32_t* value);
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser2(uint32_t* value);
/* Second laser time counter (0x217). */
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime2(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime2(uint32_t value);
/* Error counter (0x31C, also user parameter 0x1509). */
KX_API uint16_t KX_CALL KX_GetErrCounter(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetErrCounter(uint32_t value);
/* PDC count (0x31F), read only; *value is set to 0 before the read. */
KX_API uint16_t KX_CALL KX_GetTotalPDCNum(uint32_t* value);
/* Vendor identifier (0x596). */
KX_API uint16_t KX_CALL KX_GetVendorID(uint32_t* value);
KX_API uint16_t KX_CALL KX_SetVendorID(uint32_t value);
/* Board output configuration (0x380). */
KX_API uint16_t KX_CALL KX_Board_GetOutputConfig(uint32_t* value);
KX_API uint16_t KX_CALL KX_Board_SetOutputConfig(uint32_t value);
/* Process interval (0x0C0), read only. */
KX_API uint16_t KX_CALL KX_QueryProcessInterval(uint32_t* value);
/* Feed repay in millimetres (thousandths on the wire). 0 and the value, or 1. */
KX_API uint16_t KX_CALL KX_GetFeedRepay(double* value);
/* The write's status. */
KX_API uint16_t KX_CALL KX_SetFeedRepay(double value);
/* The process feed length in millimetres. 0 and the value, or 1. */
KX_API uint16_t KX_CALL KX_ReadProcessFeedLength(double* value);
/* Work length of axis 1..4. 0 and the value; 1 for another axis (nothing sent), a
 * missing pointer or a failed read. */
KX_API uint16_t KX_CALL KX_GetTotalWorkLength(uint16_t axis, uint32_t* value);
/* The write's status; 1 for an axis outside 1..4 (nothing sent). */
KX_API uint16_t KX_CALL KX_SetTotalWorkLength(uint16_t axis, uint32_t value);
/* Writes 0 to the work length of axes 1 to 4 in order. 0; 1 at the first failed write. */
KX_API uint16_t KX_CALL KX_ZeroTotalWorkLength(void);
/* The log's position word: both set to 0, then a = its high and b = its low 16 bits.
 * 0; 1 when the read fails or a pointer is missing. */
KX_API uint16_t KX_CALL KX_GetLogIndex(uint16_t* a, uint16_t* b);
/* Log entry 0..255: date_time[6] = year (0..99), month, day, hour, minute, second, and
 * the entry's signed event value. 0; 1 for a larger index (nothing sent), a missing
 * pointer or a failed read (outputs untouched). */
KX_API uint16_t KX_CALL KX_ReadLog(uint16_t index, uint16_t* date_time, int32_t* value);
/* When a stored document last started / finished: date_time[6] = year, month, day,
 * hour, minute, second as the controller keeps them. The index is limited (0 gives 1;
 * above the catalogue gives its last document). 0; 1 when the read fails or date_time is
 * missing (untouched). */
KX_API uint16_t KX_CALL KX_GetFileStartTime(uint16_t index, uint16_t* date_time);
/* As KX_GetFileStartTime for the finish time (index 0 is kept on models that have it). */
KX_API uint16_t KX_CALL KX_GetFileFinishTime(uint16_t index, uint16_t* date_time);
/* How often a stored document has run. *value is set to 0, then read; the index is
 * limited to 1..99 (1..1119 on the large catalogues). 0; 1 failed (value 0). */
KX_API uint16_t KX_CALL KX_GetDocumentWorkNum(uint16_t index, uint32_t* value);
/* Presets a document's run count, the index limited as by KX_GetDocumentWorkNum. The
 * write's status; 1 for a negative value (nothing sent). */
KX_API uint16_t KX_CALL KX_SetDocumentWorkNum(uint16_t index, int32_t value);

/* ---- Job file reading -------------------------------------------------------------- */

/* @@jobfile@@ */
/* One decoded item of a loaded job file: 40 bytes, five 64-bit words. Only the first
 * valueCount values carry meaning; lengths are millimetres, powers percent. */
typedef struct KX_JobDataItem {
  uint16_t kind;       /* item kind code */
  uint16_t valueCount; /* 0 to 4 */
  uint8_t unused[4];   /* keeps the values on an 8-byte boundary */
  double values[4];
} KX_JobDataItem;

/* Tests that a file is a job file (first clear byte D8, last D7). 0 it is; 1 it is not;
 * 65535 it cannot be opened or not even its first and last byte read. */
KX_API uint16_t KX_CALL KX_IsValidUFile(const char* path);
/* Loads a job file into the item list. 0 loaded (the walk stands on the first item);
 * 1 cannot be opened; 2 not a job file (1 and 2 keep the former items); 3 it could not be
 * read, or memory ran out (the list is left empty). Memory follows the items the file
 * gives (the file once, and 40 bytes per item), so a long file of few items loads (0)
 * where room for an item per command byte would not fit. */
KX_API uint16_t KX_CALL KX_UFile_Load(const char* path);
/* Empties the item list. Always 0. */
KX_API uint16_t KX_CALL KX_UFile_Release(void);
/* Copies the first item into *item. 0 copied; 1 the list is empty or item is missing
 * (nothing copied). */
KX_API uint16_t KX_CALL KX_UFile_GetFirstData(KX_JobDataItem* item);
/* Moves the walk on one item and copies it (right after a load the walk stands on the first
 * item, so this gives the second). 0 copied; 1 the end was reached or item is missing
 * (nothing copied); after the end the next call gives the first item again. */
KX_API uint16_t KX_CALL KX_UFile_GetNextData(KX_JobDataItem* item);
/* Reads back a job file's flag information into buffer (at least 400 bytes; 4 per word,
 * most significant first) and sets *count to the bytes written. 0 found; 1 a missing
 * argument or the file cannot be opened; 2 not a job file; 4 no usable flag information
 * within its first 1024 bytes (none, length 0 or not a multiple of 5, more than 100 words,
 * or reaching past the bytes read; also 4, not 0, when a length byte is a command byte).
 * Buffer and count are written only on 0. */
KX_API uint16_t KX_CALL KX_UFile_GetFlagInfo(const char* path, uint8_t* buffer, uint16_t* count);
/* Sets a job file's material layer (clamped to 1..50) in its first 1024 bytes, or inserts
 * the command after the last reference-point command there (else after the first command).
 * The file (links followed) keeps its mode, owner and hard links: it is replaced whole
 * by rename where that changes none of them, else rewritten in place. 0 done; 1 cannot be
 * opened; 2 not a job file; 3 cannot be read; 4 the new contents cannot be written: also
 * 4, not 0, for a file the caller may not write (left untouched), and 0, not 4, for a
 * writable file in a folder the caller may not write. After 4 the file keeps its old
 * contents, except when a rewrite in place fails part way. */
KX_API uint16_t KX_CALL KX_UFile_ModifyMatLayer(const char* path, uint16_t layer);
/* Writes a copy of a job file with the base command forms replaced by the extended ones;
 * empties the item list once the source is found to be a job file. 0 done; 1 the source
 * cannot be opened; 2 it is not a job file; 3 it cannot be read; 4 the target cannot be
 * created or written, also for an existing target that is no regular file or that the
 * caller may not write (refused untouched); 5 the source holds a
 * malformed flag-information command (length 0, not a multiple of 5, or running past its
 * end). On 4 and 5 no target is left behind. An existing target (links followed) is
 * treated as by KX_UFile_ModifyMatLayer: it keeps its mode, owner and hard links. */
KX_API uint16_t KX_CALL KX_UFile_OudToOuE(const char* source, const char* target);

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
 * 0 written; 1 any failure. The image is written beside `target` and renamed over it
 * once complete, so a failed save leaves what was at `target` as it was; a `target` that
 * exists and is no regular file is refused (1) untouched. */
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
/* Library extension: the version of the library that is loaded, to compare with the
 * KXLIB_VERSION_... values of kxlib_version.h the host was built with.
 * 0 with all three written; 1 a missing out-pointer (nothing written). */
KX_API uint32_t KX_CALL KX_GetLibVersion(uint32_t* major, uint32_t* minor, uint32_t* patch);
/* Library extension: follows a firmware or font transfer. `callback` is called on the
 * caller's thread after each piece that went out (on the network: was acknowledged),
 * with the pieces sent so far and the pieces in all, and `user` passed through. NULL
 * stops the calls. The transfer functions behave the same with or without a callback.
 * 0; 1 not registered (out of memory). */
typedef void (KX_CALL *KX_TransferProgress)(uint32_t pieces_sent, uint32_t pieces_total, void* user);
KX_API uint32_t KX_CALL KX_SetTransferProgress(KX_TransferProgress callback, void* user);
/* Library extension: turns `count` clear job bytes into the scrambled form that job
 * files hold and the link carries, in place (KX_UnscrambleJobBytes undoes it), for
 * hosts that read documents back from the controller and store them as job files.
 * 0; 1 a missing buffer with a count above 0. */
KX_API uint32_t KX_CALL KX_ScrambleJobBytes(uint8_t* bytes, uint32_t count);
KX_API uint32_t KX_CALL KX_UnscrambleJobBytes(uint8_t* bytes, uint32_t count);

/* ---- Sessions: several controllers from one process ------------------------------- */

/* Library extension. A session holds everything the library keeps between calls: the
 * link (mode, transports, address, model, stream flag, local-port setting), the job in
 * composition, the parameter records, the loaded job file and its walk, and the transfer
 * progress callback. Every other function acts on the calling thread's session; a thread
 * that never selects one uses the default session (id 0), which always exists, so hosts
 * of one controller need none of these functions. Calls on one session are serialised;
 * calls on different sessions run in parallel and never wait on each other.
 * The selection belongs to the thread: each thread selects its session itself. */

/* Statuses of the session functions. */
#define KX_SESSION_OK 0u
#define KX_SESSION_FAILED 1u
/* Sessions that may exist at once besides the default session. */
#define KX_SESSION_LIMIT 1024u

/* Makes a session with the defaults of a freshly loaded library (no link open) and
 * writes its id: never 0, never one given out before while the process lives.
 * 0; 1 a missing out-pointer, KX_SESSION_LIMIT sessions exist, or out of memory
 * (nothing written). */
KX_API uint32_t KX_CALL KX_SessionCreate(uint32_t* session);
/* From now on the calling thread's calls act on `session`; 0 selects the default session.
 * 0; 1 an id that is unknown or destroyed (the thread's selection is then unchanged). */
KX_API uint32_t KX_CALL KX_SessionUse(uint32_t session);
/* The calling thread's session id (0 for the default session), also when that session
 * has been destroyed since. 0; 1 a missing out-pointer. */
KX_API uint32_t KX_CALL KX_SessionCurrent(uint32_t* session);
/* Closes the session's link and frees its state. A call running on it finishes first.
 * A thread still bound to it gets each function's failure status from every later call
 * (nothing is sent or touched) until it selects another session. 0; 1 for 0, an unknown
 * or already destroyed id, or when called from inside a call on that session (from its
 * transfer progress callback), nothing done. */
KX_API uint32_t KX_CALL KX_SessionDestroy(uint32_t session);

#ifdef __cplusplus
}
#endif

#endif /* KXLIB_H */
