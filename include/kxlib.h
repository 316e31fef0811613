/**
 * @file kxlib.h
 * @brief kxlib: the host interface to the motion controller board of a laser cutting and
 * engraving machine.
 *
 * @par Calling order
 * Set the controller model with KX_SetCardType (the default is model M3,
 * #KX_MODEL_M3), or learn it with KX_GetCardType, which opens and closes the link itself.
 * Then open the link once with KX_Open: on the network the controller listens on UDP port
 * 50200 and the library sends from local port 40200 (KX_SetIPPort changes the local port;
 * KX_SetTCPOnOff, or a stream model, selects the stream link); the usual controller
 * address is 192.168.1.100. KX_Open reads the board id and refuses a controller of another
 * model. Any other functions follow; KX_Close closes the link. Functions that only work on
 * files (the job file reader, the update file checks, composing into a file) need no link.
 *
 * @par Statuses
 * Every function returns a status: 0 (#KX_STATUS_OK) is success. The values that the send
 * path gives pass through many functions unchanged: #KX_STATUS_SEND_FAILED (1: no link,
 * nothing to send, no or a bad acknowledgement), #KX_STATUS_REFUSED (2: the controller
 * refused the frame) and #KX_STATUS_SHORT_SEND (4: a short network send). Some query
 * families report a failed exchange as #KX_STATUS_EXCHANGE_FAILED (0xFFFFFFFF) and a few
 * 16-bit functions as #KX_STATUS_EXCHANGE_FAILED_16 (0xFFFF); the parameter functions
 * give #KX_STATUS_PARAM_REFUSED (3) for an identifier or a value they do not take. The
 * other values differ from function to function: each function's comment gives them, and
 * KX_StatusText gives the same meaning as text. Out-values are written only on success
 * unless a function says otherwise.
 *
 * @par Units
 * Lengths and positions are millimetres (double) and travel as micrometres. Powers are
 * percentages. Speeds are millimetres per time unit of the controller (the library does
 * not define that unit; it carries speeds x1000). Delays, intervals, counters and times
 * are in the controller's own units, which the library passes on as each function says.
 *
 * @par Sessions and threads
 * Everything the library keeps between calls (the link, the job in composition, the
 * records, the loaded job file) belongs to a session; a thread's calls act on the session
 * it selected with KX_SessionUse, the default session unless it selected another. Calls on
 * one session are serialised by that session's lock: a call that waits on the link (up to
 * one second for a silent controller) holds it, so a status poll on one thread waits for
 * the frame another thread is streaming on the same session, never interleaves with it.
 * Calls on different sessions run side by side.
 *
 * @par Late acknowledgements
 * On the network, after a frame whose acknowledgement did not come within its second
 * (status 1), what arrives in the next 0.5 s is drained before another frame goes out, so
 * that the late acknowledgement cannot be taken for the next frame's: the next call may
 * wait up to 0.5 s longer. The window that remains: an acknowledgement later still, more
 * than 1.5 s after its frame, is taken for whichever frame then waits for one (the
 * protocol carries no sequence number).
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

/** @defgroup kx_status Statuses and their meanings
 * The status values that many functions share, and the text of any function's status.
 * @{ */

/** Success, for every function. */
#define KX_STATUS_OK 0u
/** Send path: no link, nothing to send, no or a bad acknowledgement (and, for most
 * queries, no valid reply). */
#define KX_STATUS_SEND_FAILED 1u
/** Send path: the controller refused the frame. */
#define KX_STATUS_REFUSED 2u
/** Parameter functions: an identifier that names no parameter, or a value it refuses. */
#define KX_STATUS_PARAM_REFUSED 3u
/** Send path: a network send that went out short. */
#define KX_STATUS_SHORT_SEND 4u
/** Query families of 32-bit status: the exchange with the controller failed. */
#define KX_STATUS_EXCHANGE_FAILED 0xFFFFFFFFu
/** Functions of 16-bit status: the exchange failed (a parameter record's first step, a
 * selection by name, an unreadable board id) or a file could not be opened, as each
 * function says. */
#define KX_STATUS_EXCHANGE_FAILED_16 0xFFFFu

/** The documented meaning of `status` as returned by the function named `function`
 * ("KX_Open", with the prefix): a static, zero-terminated English text that the caller
 * must not free. "success" for 0; "unknown status" for a value the function does not
 * give, an unknown function name or a missing name. Needs no link. */
KX_API const char* KX_CALL KX_StatusText(const char* function, uint32_t status);

/** @} */

/** @defgroup kx_link Link: transports and configuration
 * @{ */

/** Opens the link. mode 0: serial (port above 2 names COM port n, clamped to 256; 0..2
 * find the USB serial adapter, else FTDI USB device 0); mode 1: UDP (or the stream link)
 * to the dotted IPv4 address `ip`, controller port 50200, from local port 40200 unless
 * KX_SetIPPort chose another; other modes: the network with the stored address
 * (192.168.1.100 until an address was given). An open link is closed and opened again.
 * A serial read waits 100 ms plus its bytes' time at 19200 baud, so long replies (page
 * data) arrive over a serial line too.
 * 0 opened; 1 missing or malformed address, transport failed, board id unreadable, or
 * (UDP) the local port is held by another socket, another process's link included: the
 * port is bound for this link alone;
 * 2 the controller is of another model (link closed again). */
KX_API uint32_t KX_CALL KX_Open(int16_t mode, uint16_t port, const char* ip);
/** Closes every handle of the link. Always 0. */
KX_API uint32_t KX_CALL KX_Close(void);
/** use_fixed != 0: bind `port` locally at the next open (0 picks an ephemeral port);
 * else 40200. Always 0. */
KX_API uint32_t KX_CALL KX_SetIPPort(uint32_t use_fixed, uint16_t port);
/** on != 0: the stream link (no frame sum) from the next open. Always 0. */
KX_API uint32_t KX_CALL KX_SetTCPOnOff(uint32_t on);
/** @} */

/** @defgroup kx_raw_sending Raw sending
 * @{ */

/** Scrambles `count` bytes in place and sends them as one frame. Send-path status;
 * 1 for count <= 0 or a missing buffer; 1 for more than 1998 bytes on UDP. */
KX_API uint32_t KX_CALL KX_SendCommand(uint8_t* bytes, int32_t count);
/** Sends `count` already scrambled bytes unchanged as one frame. Send-path status. */
KX_API uint32_t KX_CALL KX_WritePort(const uint8_t* bytes, uint32_t count);
/** @} */

/** @defgroup kx_registers Raw registers
 * A register value crosses as its five packed bytes (#KX_REGISTER_VALUE_SIZE; seven bits
 * of the value each, most significant first), a wide value as ten (#KX_WIDE_VALUE_SIZE).
 * @{ */

/** Bytes of a register value for KX_ReadParam, KX_ReadParam2 and KX_WriteParam. */
#define KX_REGISTER_VALUE_SIZE 5
/** Bytes of a wide value for KX_ReadParam_New and KX_WriteParam_New. */
#define KX_WIDE_VALUE_SIZE 10

/** Reads a register (DA 00). 0 with raw[#KX_REGISTER_VALUE_SIZE] filled; 1 missing buffer
 * or no valid reply. A reply whose address or value bytes have their top bit set is no
 * valid reply (1): no packing gives such a byte. The same holds for every function that
 * reads a packed number from the controller (registers, parameters, counters, status,
 * positions, inputs and outputs, the clock, the document catalogue's numbers), each with
 * its own failure status; the wide raw read checks only the address bytes. */
KX_API uint32_t KX_CALL KX_ReadParam(uint16_t address, uint8_t* raw);
/** As KX_ReadParam with the second read form (DA 02). */
KX_API uint32_t KX_CALL KX_ReadParam2(uint16_t address, uint8_t* raw);
/** Wide read (DA 06). 0 with wide[#KX_WIDE_VALUE_SIZE] filled; 1 missing buffer or no
 * valid reply. */
KX_API uint32_t KX_CALL KX_ReadParam_New(uint16_t address, uint8_t* wide);
/** Writes raw[#KX_REGISTER_VALUE_SIZE] to a register (DA 01, value twice). 1 missing
 * buffer; else send status. */
KX_API uint32_t KX_CALL KX_WriteParam(uint16_t address, const uint8_t* raw);
/** Wide write (DA 10) of wide[#KX_WIDE_VALUE_SIZE]. 1 missing buffer; else send status. */
KX_API uint32_t KX_CALL KX_WriteParam_New(uint16_t address, const uint8_t* wide);
/** @} */

/** @defgroup kx_identity Controller identity and status
 * @{ */

/* The model codes of the controller boards, for KX_SetCardType and KX_GetCardType. */
/** Model M1. */
#define KX_MODEL_M1 0x3A170002u
/** Model M2. */
#define KX_MODEL_M2 0x3B250002u
/** Model M3, the configured model until KX_SetCardType chooses another. */
#define KX_MODEL_M3 0x3B250003u
/** Model M4 (a catalogue of 1119 documents for the functions that say so). */
#define KX_MODEL_M4 0x3B250004u
/** Model M5. */
#define KX_MODEL_M5 0x3B280002u
/** Model M6. */
#define KX_MODEL_M6 0x3C510002u
/** Model M7. */
#define KX_MODEL_M7 0x3C510003u
/** Model M8: a stream link model with the large catalogue. */
#define KX_MODEL_M8 0x5D600001u
/** Model M9: a stream link model with the large catalogue. */
#define KX_MODEL_M9 0x5D600002u

/** Configures the controller model (its model code, #KX_MODEL_M3 by default) for the next
 * KX_Open, which refuses a board of another model; stream models (M8, M9) switch the
 * network to the stream link, the others back to UDP. Call it before KX_Open.
 * 0; 1 unknown code, nothing changed. */
KX_API uint32_t KX_CALL KX_SetCardType(uint32_t model_code);

/** Status flags of the machine status register 0x200, each 0 or 1. Only bit 0 has a
 * meaning the library knows (the machine moves); the others are the controller's own,
 * passed on as they are and named by their bit. */
typedef struct MachineStatus {
  uint32_t moving; /**< bit 0: the machine moves, as KX_IsMove gives it */
  uint32_t bit1;   /**< bit 1 of register 0x200, the controller's meaning */
  uint32_t bit2;   /**< bit 2 of register 0x200, the controller's meaning */
  uint32_t bit9;   /**< bit 9 of register 0x200, the controller's meaning */
  uint32_t bit10;  /**< bit 10 of register 0x200, the controller's meaning */
  uint32_t bit15;  /**< bit 15 of register 0x200, the controller's meaning */
} MachineStatus;

/** Number of positions in RunInfo. */
#define KX_RUN_INFO_POSITIONS 3
/** Number of flags in RunInfo. */
#define KX_RUN_INFO_FLAGS 8

/** Run information as the controller reports it. What the positions and the flags stand
 * for is the controller's; the library passes them on. */
typedef struct RunInfo {
  /** The reply's first, second and third position value, in millimetres. */
  double position[KX_RUN_INFO_POSITIONS];
  /** Each 0 or 1: bits 0, 1, 2, 15, 16, 24, 18 and 20 of the reply's status word, in that
   * order; flag[6] (bit 18) is 0 whenever bit 20 is set. */
  uint8_t flag[KX_RUN_INFO_FLAGS];
} RunInfo;

/** Size of the text buffer KX_GetManiboardVer fills, terminating zero included. */
#define KX_MAINBOARD_VERSION_SIZE 96

/** Opens the link (mode and port as for KX_Open, address as dotted text), reads the
 * board id, closes the link. 0 with *model_code (0 for a board not reported); 1 missing
 * address or out-pointer; 0xFFFFFFFF link not opened or board id unreadable. */
KX_API uint32_t KX_CALL KX_GetCardType(uint16_t mode, uint16_t port, const char* address, uint32_t* model_code);
/** Mainboard version text into text[KX_MAINBOARD_VERSION_SIZE], zero-terminated.
 * 0; 1 missing buffer or no valid reply. */
KX_API uint32_t KX_CALL KX_GetManiboardVer(char* text);
/** Status flags of register 0x200. 0; 1 missing record or failed read. */
KX_API uint32_t KX_CALL KX_GetMachineStauts(MachineStatus* status);
/** *moving = 1 while the machine moves, else 0. 0; 1 missing out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_IsMove(uint32_t* moving);
/** Position of axis 1..8 in millimetres. 0; 1 other axis (nothing sent), missing
 * out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_GetAxisPos(uint16_t axis, double* position);
/** Run information. 0; 1 missing record or no valid reply. */
KX_API uint32_t KX_CALL KX_ReadRunInfo(RunInfo* info);
/** Warning word of the controller: the first of the two values of the wide register
 * 0x00C, passed on as it is (its bits are the controller's). 0; 1 missing out-pointer or
 * failed read. */
KX_API uint32_t KX_CALL KX_GetCardWarning(uint32_t* warning);
/** Sets the controller clock to the minute. Years 2000..2099 or 0..99 (other years
 * above 99 become 99); month 1..12, day 1..31, hour 0..23, minute 0..59, each held to
 * its range. Send status. */
KX_API uint32_t KX_CALL KX_SetSystemTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                                         uint16_t minute);
/** Reads the controller clock; the year as 2000 + its two digits. 0; 1 missing
 * out-pointer or failed read. */
KX_API uint32_t KX_CALL KX_GetSystemTime(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                                         uint16_t* minute);
/** @} */

/** @defgroup kx_motion Process control and manual motion
 * @{ */

/** Stops the running job. Send status. */
KX_API uint32_t KX_CALL KX_StopProcess(void);
/** Pauses the running job. Send status. */
KX_API uint32_t KX_CALL KX_PauseProcess(void);
/** Resumes the paused job. Send status. */
KX_API uint32_t KX_CALL KX_RestoreProcess(void);
/** Homes the X and Y axes. Send status. */
KX_API uint32_t KX_CALL KX_HomeXY(void);
/** Homes the Z axis. Send status. */
KX_API uint32_t KX_CALL KX_HomeZ(void);
/** Homes the U axis. Send status. */
KX_API uint32_t KX_CALL KX_HomeU(void);
/** Homes the A axis. Send status. */
KX_API uint32_t KX_CALL KX_HomeA(void);
/** Homes the B axis. Send status. */
KX_API uint32_t KX_CALL KX_HomeB(void);
/** Focuses the Z axis. Send status. */
KX_API uint32_t KX_CALL KX_FocusZ(void);
/** Presses panel key 16..28. 2 other key (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_KeyDown(uint16_t key);
/** Releases panel key 0..12. 2 other key (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_KeyUp(uint16_t key);
/** Beeper value, carried in 14 bits (higher bits are dropped). Send status. */
KX_API uint32_t KX_CALL KX_SetRing(uint16_t value);
/** Engraving speed in millimetres per time unit of the controller (the library does not
 * define the unit; the speed travels x1000). Send status. */
KX_API uint32_t KX_CALL KX_SetEngVel(double speed);
/** Minimum power of laser 1, and of laser 2 when second_laser != 0, in percent (held to
 * 0..100). 1 the first send failed (the second is not sent); else 0 or laser 2's send
 * status. */
KX_API uint32_t KX_CALL KX_ExSetMinPower(double laser1, double laser2, int32_t second_laser);
/** Maximum power, as KX_ExSetMinPower. */
KX_API uint32_t KX_CALL KX_ExSetMaxPower(double laser1, double laser2, int32_t second_laser);
/** Moves axis 1..5 with `position` mm (axis 5: X with `position` and Y with `second`;
 * other axes ignore `second`). `mode` 0..3 is sent as the command's motion mode byte, for
 * the controller to read. 1 axis or mode out of range (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_AxisMove(uint16_t axis, double position, double second, uint8_t mode);
/** Moves axis 1..6 with `position` mm, mode 0..3 as for KX_AxisMove. 1 axis or mode out
 * of range; else send status. */
KX_API uint32_t KX_CALL KX_AxisMoveEx(uint16_t axis, double position, uint8_t mode);
/** Moves X and Y together with `x` and `y` mm, mode 0..3 as for KX_AxisMove. 1 mode out
 * of range; else send status. */
KX_API uint32_t KX_CALL KX_AxisMoveXY(double x, double y, uint8_t mode);
/** Shows `length` (1..120) bytes of text on the controller panel. 1 missing text or
 * length out of range (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_SendTextToHMI(const uint8_t* text, uint16_t length);
/** @} */

/** @defgroup kx_board_io Board and extension inputs and outputs
 * @{ */

/** Main-board input word. 0; 0xFFFFFFFF command not sent; 1 missing out-pointer,
 * missing or wrong reply. */
KX_API uint32_t KX_CALL KX_Board_GetInput(uint32_t* word);
/** Main-board output word; statuses as KX_Board_GetInput. */
KX_API uint32_t KX_CALL KX_Board_GetOutput(uint32_t* word);
/** Switches main-board output line 0..31 on (state != 0) or off. 1 line above 31
 * (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_Board_Output(uint16_t line, int32_t state);
/** Extension-board input word. 0; the send status when not 0; 1 missing out-pointer,
 * missing or wrong reply; 2 the reply's two copies of the word differ. */
KX_API uint32_t KX_CALL KX_Ex_GetInput(uint32_t* word);
/** Extension-board output word; statuses as KX_Ex_GetInput. */
KX_API uint32_t KX_CALL KX_Ex_GetOutput(uint32_t* word);
/** Extension-board outputs: two words, sent second first. Send status. */
KX_API uint32_t KX_CALL KX_Ex_Output(uint32_t first, uint32_t second);
/** Extension output word through the job command set. 0; the send status when not 0;
 * 1 missing out-pointer, missing or wrong reply. */
KX_API uint32_t KX_CALL KX_Ex_wGetOutput(uint32_t* word);
/** @} */

/** @defgroup kx_documents Controller documents and job download
 * The documents (job programs) stored on the controller, and the download of a job into
 * that store.
 *
 * Document indexes: 0 becomes 1; above the catalogue size (99, or 1119 on the models
 * named per function) becomes that size. A missing out-pointer gives 1, nothing sent.
 * Element index: 0 to 9.
 *
 * A named download: KX_Open; KX_StrtDownFile with the name; the job's commands on the
 * same link, either composed in direct mode (KX_StrtWFile with no path, the composing
 * calls, KX_wSetFileEnd) or a job file's bytes as they lie in the file through
 * KX_WritePort (at most 1998 bytes a call on UDP). The library keeps no download state of
 * its own: it neither checks that KX_StrtDownFile came first nor looks for a document of
 * the same name, and the controller judges each frame. A download under a name already
 * stored goes down like any other; the bundled simulator then lists both documents, so
 * delete the old one first where one document per name is wanted.
 * @{ */

/** Size of the name buffers of KX_GetDocumentName and KX_QueryLastFileName, terminating
 * zero included. */
#define KX_DOCUMENT_NAME_SIZE 96
/** Size of the page buffer of KX_GetDocumentPageData. */
#define KX_PAGE_DATA_SIZE 2112
/** Size of the flag information buffer of KX_GetFileFlagInfo. */
#define KX_FLAG_INFO_SIZE 812
/** Bytes of an element name (KX_GetElementName; no terminator). */
#define KX_ELEMENT_NAME_SIZE 8

/** Number of stored documents (register 0x205). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetTotalDocNum(uint32_t* count);
/** Index of the document selected for work (register 0x305). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetSelDocumentIndex(uint16_t* index);
/** Running time of a document as the controller keeps it, in the controller's unit,
 * passed on unchanged (M4: 1119 documents; M8/M9: index not limited). 0; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetDocumentTime(uint16_t index, uint32_t* time);
/** Asks the controller to work out a document's time (M4: 1119). Send status. */
KX_API uint32_t KX_CALL KX_CalDocumentTime(uint16_t index);
/** Selects a document for work (M4: 1119). Send status. */
KX_API uint32_t KX_CALL KX_StrtSelDocument(uint16_t index);
/** Selects a document and awaits the answer (M4: 1119). 0 accepted; 2 declined; 1 no or a
 * wrong answer; 0xFFFFFFFF the send failed. */
KX_API uint32_t KX_CALL KX_StrtSelDocumentEx(uint16_t index);
/** Selects the document by the first 8 bytes of its name. 0 accepted; 2 declined; 1 no or
 * a wrong answer; 3 missing or empty name; 0xFFFF the send failed. */
KX_API uint32_t KX_CALL KX_StrtSelDocumentExx(const char* name);
/** Deletes a document (M4: 1119). Send status: the acknowledgement of the frame; whether
 * a document was there to delete is not reported (KX_GetTotalDocNum tells). */
KX_API uint32_t KX_CALL KX_DeleteDocument(uint16_t index);
/** Deletes a document with the second command form; as KX_DeleteDocument. */
KX_API uint32_t KX_CALL KX_DeleteDocumentEx(uint16_t index);
/** Deletes a document with the third command form; as KX_DeleteDocument. */
KX_API uint32_t KX_CALL KX_DeleteDocument2(uint16_t index);
/** A document's name into name[#KX_DOCUMENT_NAME_SIZE] (zero-terminated, at most that many
 * bytes written; M4: 1119).
 * 0; 2 send failed, or no or a wrong reply; 1 read failed. */
KX_API uint32_t KX_CALL KX_GetDocumentName(uint16_t index, char* name);
/** The name of the last downloaded document into name[#KX_DOCUMENT_NAME_SIZE]. 0; 2 send failed; 1 read
 * failed; 3 no or a wrong reply; 4 wrong reply tail. */
KX_API uint32_t KX_CALL KX_QueryLastFileName(char* name);
/** Number of stored pages (M8/M9: 1119). *pages is set to 0 first. 0; 2 send failed;
 * 1 missing or wrong reply; 3 (M8/M9) reply for another document. */
KX_API uint32_t KX_CALL KX_GetDocumentPageNum(uint16_t index, uint32_t* pages);
/** One page of stored job bytes into buffer[#KX_PAGE_DATA_SIZE] (page 0 without its name area), length
 * in *length (M8/M9: 1119). 0 more pages follow; 4 last page (ends with the end command);
 * 1 missing buffer, send or receive failed, wrong reply; 2 bad sum or (M8/M9) another
 * document; 3 no job bytes on the page. Nothing written unless 0 or 4. */
KX_API uint32_t KX_CALL KX_GetDocumentPageData(uint16_t index, uint32_t page, uint8_t* buffer, uint32_t* length);
/** Ends a page transfer (M8/M9: 1119). 0 sent; 2 not. */
KX_API uint32_t KX_CALL KX_GetDocumentDataEnd(uint16_t index);
/** Highest element index of a document (M8/M9: 1119). 0; 4 and 3 codes 62 and 63 (nothing
 * handed out); 2 another document; 0xFFFFFFFF send failed or missing or wrong reply. */
KX_API uint32_t KX_CALL KX_GetMaxElementIndex(uint16_t index, uint16_t* max_index);
/** An element's name into name[#KX_ELEMENT_NAME_SIZE], no terminator (M8/M9: 1119).
 * The element queries' statuses: 0; 1 element above 9 or missing out-pointer (nothing
 * sent), or (work and target counts) the reply's two copies differ; 2 another element (or
 * document); 3 another document; 0xFFFFFFFF send failed or missing or wrong reply. */
KX_API uint32_t KX_CALL KX_GetElementName(uint16_t index, uint16_t element, uint8_t* name);
/** An element's width and height in millimetres (M8/M9: 1119); statuses as
 * KX_GetElementName. */
KX_API uint32_t KX_CALL KX_GetElementSize(uint16_t index, uint16_t element, double* width, double* height);
/** How often an element has been worked, as the controller counts (M8/M9: 1119);
 * statuses as KX_GetElementName. */
KX_API uint32_t KX_CALL KX_GetElementWorkNum(uint16_t index, uint16_t element, uint16_t* count);
/** An element's target count (M4: 1119; M8/M9: 1119); statuses as KX_GetElementName. */
KX_API uint32_t KX_CALL KX_GetElementTargetNum(uint16_t index, uint16_t element, uint32_t* count);
/** Number of the current document. *number is set to 0 first. 0; 2 (M8/M9) none, number
 * 16383; 0xFFFFFFFF send failed or missing or wrong reply. */
KX_API uint32_t KX_CALL KX_GetCurFileNO(uint16_t* number);
/** Flag information of a document into buffer[#KX_FLAG_INFO_SIZE] (four bytes a value, most significant
 * first), byte count in *length, set to 0 once the request is sent (M4: 1119). 0; 2 none;
 * 3 another document; 4 count below 1; 5 count not a multiple of 5; 0xFFFFFFFF send failed,
 * or missing, wrong or cut short reply. */
KX_API uint32_t KX_CALL KX_GetFileFlagInfo(uint16_t index, uint8_t* buffer, uint16_t* length);
/** Sets a document's work-number limit (index 1 to 99 on every model). Send status. */
KX_API uint32_t KX_CALL KX_ModifyFileWorkNumLmt(uint16_t index, uint32_t limit);
/** Opens a download of the job that follows under this name (see the group's text for
 * the calling order). 1 missing or empty name, or a name above 1993 bytes on UDP
 * (nothing sent); else send status. */
KX_API uint32_t KX_CALL KX_StrtDownFile(const char* name);
/** Sends the related-file command D8 70. Send status. */
KX_API uint32_t KX_CALL KX_DownRelateFile(void);
/** @} */

/** @defgroup kx_composer Job composing
 * Composes a job into a job file or straight down the link: KX_StrtWFile, the settings,
 * moves and lines, KX_wSetFileEnd.
 *
 * Lengths are millimetres (double) carried as micrometres; powers are percentages;
 * speeds are millimetres per time unit of the controller, carried x1000. Laser on and off
 * delays are in the controller's unit, carried x1000; the laser interval is carried
 * x1000000; KX_wAddDelay's delay is carried unchanged (the library defines none of these
 * units). Every composing function returns 0, or 1 for a refused argument (nothing
 * written) or a failed write: no open job file in file mode, a failed file write, or a
 * failed batch down the link (kept and sent again by the next call that sends; the
 * failing call's own commands are not kept and the positions and axis memory stay as
 * they were, so the host calls it again). Byte arguments carried unchanged (layer
 * numbers, counts, indexes) must be below 128.
 * @{ */

/** Starts a job: into the file at `path` (created or emptied), or down the link when
 * `path` is null or empty. 0; 1 the file cannot be created, or the path names what is no
 * regular file (a FIFO, a device, a folder: refused at once and left as it is). */
KX_API uint32_t KX_CALL KX_StrtWFile(const char* path);
/** Move to (x, y) mm: absolute first, then relative when the step fits. 0; 1. */
KX_API uint32_t KX_CALL KX_wMoveTo(double x, double y);
/** Line to (x, y) mm, adding to the job's line length; nothing written for no step. 0; 1. */
KX_API uint32_t KX_CALL KX_wLineTo(double x, double y);
/** Start of processing (D8 00). 0; 1. */
KX_API uint32_t KX_CALL KX_wStrtProcess(void);
/** Absolute processing (E6 01). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetAbsProcess(void);
/** End of a block (E7 00). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetBlockEnd(void);
/** Temporary end (EC); pushes out everything buffered. 0; 1. */
KX_API uint32_t KX_CALL KX_wTempEnd(void);
/** Top-left corner of the processed area, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetProcessTopLeft(double x, double y);
/** Bottom-right corner of the processed area, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetProcessBottomRight(double x, double y);
/** Writes the line length (register 800, whole mm) and the end D7, pushes everything out
 * and closes the job file. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFileEnd(void);

/** Layer speed, mm per time unit of the controller. 0; 1 layer >= 128 or a failed write. */
KX_API uint32_t KX_CALL KX_wPListVel(uint8_t layer, double speed);
/** Layer minimum power, %, of laser 1 or 2. 0; 1 another laser, layer >= 128, failed write. */
KX_API uint32_t KX_CALL KX_wPListMinP(uint8_t layer, uint16_t laser, double power);
/** Layer maximum power, %, of laser 1 or 2. 0; 1 as KX_wPListMinP. */
KX_API uint32_t KX_CALL KX_wPListMaxP(uint8_t layer, uint16_t laser, double power);
/** Layer minimum power of laser 1..16 (clamped), % clamped to 0..100. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListMinPEx(uint8_t layer, uint16_t laser, double power);
/** Layer maximum power of laser 1..16 (clamped), % clamped to 0..100. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListMaxPEx(uint8_t layer, uint16_t laser, double power);
/** Layer colour: 32 bits carried unchanged, for the host and the controller to read. 0; 1. */
KX_API uint32_t KX_CALL KX_wPListColor(uint8_t layer, uint32_t colour);
/** Number of layers. 0; 1 count >= 128 or a failed write. */
KX_API uint32_t KX_CALL KX_wPListMaxLayer(uint8_t count);
/** Layer number, clamped to 127. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerNum(uint8_t layer);
/** Work mode 1..4 (any other value writes 0). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetWorkMode(uint8_t mode);
/** Layer device: 1, or any other value. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerDevice(int8_t device);
/** Blower on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLayerBlower(int32_t on);
/** Material layer, clamped to 1..50. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMatLayer(uint16_t layer);
/** Forced engraving speed, mm per time unit of the controller. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetForceEngVel(double speed);
/** Axis speed, mm per time unit of the controller. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetAxisVel(double speed);
/** Laser 1 on delay in the controller's unit, clamped to 0..30000, carried x1000. 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOn(double delay);
/** Laser 1 off delay in the controller's unit, clamped to 0..30000, carried x1000. 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOff(double delay);
/** Laser 2 on delay in the controller's unit, carried x1000 (no clamp). 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOn2(double delay);
/** Laser 2 off delay in the controller's unit, carried x1000 (no clamp). 0; 1. */
KX_API uint32_t KX_CALL KX_wLaserOff2(double delay);
/** Laser interval in the controller's unit, at most 40, carried x1000000 (at least 1);
 * 0 or less (or NaN) writes nothing. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLaserInterval(double interval);
/** Job minimum power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetMinPower(double power1, double power2, int32_t both);
/** Job maximum power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetMaxPower(double power1, double power2, int32_t both);
/** Immediate power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetImdPower(double power1, double power2, int32_t both);
/** End power % of laser 1, and of laser 2 when `both` is non-zero. 0; 1. */
KX_API uint32_t KX_CALL KX_ExwSetEndPower(double power1, double power2, int32_t both);
/** Through power % of laser 1 or 2. 0; 1 another laser or a failed write. */
KX_API uint32_t KX_CALL KX_wSetThroughPower(uint16_t laser, double power);
/** Job minimum power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMinPowerEx(uint16_t laser, double power);
/** Job maximum power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetMaxPowerEx(uint16_t laser, double power);
/** Job through power % of laser 1..16 (clamped). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetThroughPowerEx(uint16_t laser, double power);
/** Sends the minimum power % of laser 1..16 to the controller at once. Send-path status. */
KX_API uint32_t KX_CALL KX_SetMinPowerEx(uint16_t laser, double power);
/** Sends the maximum power % of laser 1..16 to the controller at once. Send-path status. */
KX_API uint32_t KX_CALL KX_SetMaxPowerEx(uint16_t laser, double power);
/** Laser tube enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaserTube(int32_t tube1, int32_t tube2);
/** Four laser tube enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaserTubeEx(int32_t tube1, int32_t tube2, int32_t tube3, int32_t tube4);
/** Four extension I/O enables (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wEnExIO(int32_t io1, int32_t io2, int32_t io3, int32_t io4);
/** Reference point mode 1, 2 or other; on model M6 followed by CA 30. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetRefPointMode(uint8_t mode);

/** Start of an array (value below 128). 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayStrt(uint8_t value);
/** Array copies (0 taken as 1, at most 16383 each) and spacings, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayRepeat(uint16_t count1, uint16_t count2, double spacing1, double spacing2);
/** Array step, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayAdd(double x, double y);
/** Array mirroring: four choices (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4);
/** Array minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMinPoint(double x, double y);
/** Array maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayMaxPoint(double x, double y);
/** End of an array: its lines count once per copy. 0; 1. */
KX_API uint32_t KX_CALL KX_wArrayEnd(void);
/** Feed repeat count and distance, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFeedRepeat(uint32_t count, double distance);
/** Element flag. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementFlag(void);
/** Highest element index 0..9. 0; 1 above 9 or a failed write. */
KX_API uint32_t KX_CALL KX_wSetElementMaxIndex(uint8_t index);
/** Highest element name index 0..9. 0; 1 above 9 or a failed write. */
KX_API uint32_t KX_CALL KX_wSetElementNameMaxIndex(uint8_t index);
/** Element index, clamped to 9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementIndex(uint8_t index);
/** Element name index, clamped to 9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementNameIndex(uint8_t index);
/** Current element index (below 128). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetCurElementIndex(uint8_t index);
/** Element name of 1..8 characters (low 16 bits of `length`). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementName(const char* text, uint32_t length);
/** Element counter name of 1..8 characters; index below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountName(uint8_t index, const char* text, uint16_t length);
/** Start of counted element 0..9. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountStart(uint8_t index);
/** Start of counted element 0..9 with a count clamped to 1..50. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountStartEx(uint8_t index, int32_t count);
/** End of a counted element. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementCountEnd(void);
/** Target count of element 0..9, clamped to 0..65535. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementTargetNum(uint16_t index, int32_t target);
/** Element array copies (at most 16383 each) and spacings, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArray(uint16_t count1, uint16_t count2, double spacing1, double spacing2);
/** Element array step, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayAdd(double x, double y);
/** Element array minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMinPoint(double x, double y);
/** Element array maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMaxPoint(double x, double y);
/** Element array mirroring: four choices (non-zero = on). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetElementArrayMirror(int32_t m1, int32_t m2, int32_t m3, int32_t m4);
/** Block cutting on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetEnableBlockCutting(int32_t on);
/** Feed auto calibration on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFeedAutoCal(int32_t on);
/** Flag information: `length` bytes (at most 7996 to a file, 796 down the link). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFlagInfo(const uint8_t* data, uint16_t length);

/** Axis 1..5 move (5: X value1 and Y value2 together), mm; mode 0 abs, 1 abs line, 2 rel,
 * 3 rel line. A move to where the axis is, or of zero, writes nothing. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMove(uint16_t axis, double value1, double value2, uint16_t mode);
/** Axis 1..6 move, mm; mode as KX_wAxisMove. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMoveEx(uint16_t axis, double value, int8_t mode);
/** X and Y axis move, mm; mode as KX_wAxisMove. 0; 1. */
KX_API uint32_t KX_CALL KX_wAxisMoveXY(double x, double y, int8_t mode);
/** Relative move (line when `line` is non-zero) of axis (low 6 bits), mm, into the job. 0; 1. */
KX_API uint32_t KX_CALL KX_AxisRelMove(uint8_t axis, double distance, int32_t line);
/** Sets the zero of axis 1..8 (clamped) and forgets its position. 0; 1. */
KX_API uint32_t KX_CALL KX_wZeroAxis(uint16_t axis);
/** Z axis mapping 0..3. 0; 1 above 3 or a failed write. */
KX_API uint32_t KX_CALL KX_wMapAxisZ(uint16_t mapping);
/** U axis mapping 0..3. 0; 1 above 3 or a failed write. */
KX_API uint32_t KX_CALL KX_wMapAxisU(uint16_t mapping);
/** Delay in the controller's unit, carried unchanged. 0; 1. */
KX_API uint32_t KX_CALL KX_wAddDelay(uint32_t delay);
/** Document minimum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDocMinPoint(double x, double y);
/** Document maximum point, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDocMaxPoint(double x, double y);
/** Layer minimum point, mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMinPoint(uint8_t layer, double x, double y);
/** Layer maximum point, mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMaxPoint(uint8_t layer, double x, double y);
/** Layer minimum point (second form), mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMinPointEx(uint8_t layer, double x, double y);
/** Layer maximum point (second form), mm; layer below 128. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPListMaxPointEx(uint8_t layer, double x, double y);
/** Pen offset, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetPenOffset(double x, double y);
/** Laser offset, mm. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetLaserOffset(double x, double y);
/** Second-laser offset on (non-zero) or off. 0; 1. */
KX_API uint32_t KX_CALL KX_wEnLaser2Offset(int32_t on);
/** Display offset, mm (truncated to um). 0; 1. */
KX_API uint32_t KX_CALL KX_wSetDisplayOffset(double x, double y);
/** Sets outputs (value2 is written first). 0; 1. */
KX_API uint32_t KX_CALL KX_Ex_wOutput(uint32_t value1, uint32_t value2);
/** Waits for inputs (value2 is written first). 0; 1. */
KX_API uint32_t KX_CALL KX_Ex_wWaitInput(uint32_t value1, uint32_t value2);
/** Work-number limit of the file, clamped to 65535. 0; 1. */
KX_API uint32_t KX_CALL KX_wSetFileWorkNumLmt(uint32_t limit);
/** @} */

/** @defgroup kx_params Machine parameters, counters and logs
 * @{ */

/** Writes the servo delay (register 0x133, x1000 on the wire, truncated). The write's status. */
KX_API uint16_t KX_CALL KX_SetServoDelay(double value);
/** 0 and the servo delay; 1 when the read fails or `value` is missing (then untouched). */
KX_API uint16_t KX_CALL KX_GetServoDelay(double* value);
/** Sets the controller's own IPv4 address a.b.c.d (register 0x110). The write's status. */
KX_API uint16_t KX_CALL KX_SetCardIP(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
/** 0 and the controller's address a.b.c.d; 1 when the read fails or a pointer is missing. */
KX_API uint16_t KX_CALL KX_GetCardIP(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
/** Asks whether the panel is locked: 0 locked; 2 not locked; 1 the read failed. */
KX_API uint16_t KX_CALL KX_HMILock(void);
/** Unlocks the panel. 0; 1 the read failed. */
KX_API uint16_t KX_CALL KX_HMIUnlock(void);
/** Reads the user parameters from the controller into the library's record (62 steps).
 * 0; else the number of the failing step (the fields of earlier steps are refreshed).
 * A failure of the first step, number 0, is reported as 0xFFFF. */
KX_API uint16_t KX_CALL KX_UploadUserPara(void);
/** Writes the library's user parameters to the controller (71 steps, ending with the
 * registers that make it take them). 0; else the failing step's number; 0xFFFF when
 * the first step fails. */
KX_API uint16_t KX_CALL KX_DownloadUserPara(void);
/** As KX_UploadUserPara for the vendor parameters (104 steps); 0xFFFF for step 0. */
KX_API uint16_t KX_CALL KX_UploadVendorPara(void);
/** As KX_DownloadUserPara for the vendor parameters (119 steps); 0xFFFF for step 0. */
KX_API uint16_t KX_CALL KX_DownloadVendorPara(void);
/** 0 and the library's value of parameter `id`, in the parameter's host unit (0x42B in
 * hours); 3 for an identifier that names no parameter or a missing `value`. No link. */
KX_API uint16_t KX_CALL KX_GetMachinePara(int32_t id, double* value);
/** Stores a parameter in the library's record (sent by the next download). 0; 3 for an
 * identifier that names no parameter or a value the parameter refuses (unchanged). */
KX_API uint16_t KX_CALL KX_SetMachinePara(int32_t id, double value);
/** Reads one parameter from the controller into the library's record and hands it out:
 * per-axis offsets 3, 4 and 12 and the user parameters 0x1501, 0x1505, 0x1508. 0; 3 for
 * any other identifier or a missing `value`; 0xFFFF when the read fails (both untouched). */
KX_API uint16_t KX_CALL KX_GetMachineParaEx(int32_t id, double* value);
/** Stores one of the parameters of KX_GetMachineParaEx and writes it to the controller at
 * once. 0; 3 for another identifier or a value refused (nothing stored or sent); 0xFFFF
 * when a read or write fails (the record keeps the new value). */
KX_API uint16_t KX_CALL KX_SetMachineParaEx(int32_t id, double value);
/** Reads any register: *value is set to 0, then to the register's value. 0; 1 failed. */
KX_API uint16_t KX_CALL KX_GetMachineParaExx(uint16_t address, uint32_t* value);
/** Writes any register. The write's status (0, 1, 2, 4). */
KX_API uint16_t KX_CALL KX_SetMachineParaExx(uint16_t address, uint32_t value);
/** Makes the controller take its parameters (rewrites 0x107 and 0x10B as read).
 * 0 or the first failing step's status. */
KX_API uint16_t KX_CALL KX_UpdateMachinePara(void);
/** Switches the vision mode (bit 3 of 0x004), then KX_UpdateMachinePara. 0 or the first
 * failing step's status. */
KX_API uint16_t KX_CALL KX_SetVisionModeOn(void);
/** As KX_SetVisionModeOn, clearing the bit. */
KX_API uint16_t KX_CALL KX_SetVisionModeOff(void);
/** Sets the position point in millimetres (sent in micrometres, rounded half away from
 * zero), then KX_UpdateMachinePara. 0 or the first failing step's status. */
KX_API uint16_t KX_CALL KX_SetPositionPoint(double x, double y);
/** 0 and the position point in millimetres; the failing read's status (x is kept when
 * only the read of y fails); 1 for a missing pointer. */
KX_API uint16_t KX_CALL KX_GetPositionPoint(double* x, double* y);
/** Event information 0..31. 0 and the value; 1 for a larger index (nothing sent), a
 * missing pointer or a failed read (value untouched). */
KX_API uint16_t KX_CALL KX_GetEventInfo(uint16_t index, uint32_t* value);
/** Custom data word 0..24. The write's status; 1 for a larger index (nothing sent). */
KX_API uint16_t KX_CALL KX_SetCustomData(uint16_t index, uint32_t value);
/** 0 and custom data word 0..24; 1 for a larger index, a missing pointer or a failed
 * read (value untouched). */
KX_API uint16_t KX_CALL KX_GetCustomData(uint16_t index, uint32_t* value);

/* Service counters and settings, in the controller's own units (the library passes them
 * on unchanged and defines none of them). Every getter: 0 and the value, or 1 (a failed
 * read or a missing pointer; the value untouched). Every setter: the write's status
 * (0, 1, 2, 4). */
/** Reads the power-on time counter (register 0x201), in the controller's unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalOpenTime(uint32_t* value);
/** Presets the power-on time counter (register 0x201). The write's status. */
KX_API uint16_t KX_CALL KX_SetTotalOpenTime(uint32_t value);
/** Reads the work time counter (register 0x202), in the controller's unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalWorkTime(uint32_t* value);
/** Presets the work time counter (register 0x202). The write's status. */
KX_API uint16_t KX_CALL KX_SetTotalWorkTime(uint32_t value);
/** Reads the number of work runs counter (register 0x203), in the controller's unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalWorkNum(uint32_t* value);
/** Presets the number of work runs counter (register 0x203). The write's status. */
KX_API uint16_t KX_CALL KX_SetTotalWorkNum(uint32_t value);
/** Reads the time of the previous work run counter (register 0x208), in the controller's unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetPreWorkTime(uint32_t* value);
/** Presets the time of the previous work run counter (register 0x208). The write's status. */
KX_API uint16_t KX_CALL KX_SetPreWorkTime(uint32_t value);
/** Reads the laser time counter (register 0x211), in the controller's unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime(uint32_t* value);
/** Presets the laser time counter (register 0x211). The write's status. */
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime(uint32_t value);
/** Reads the work time with both lasers (register 0x214, read only), in the controller's
 * unit. 0; 1. */
KX_API uint16_t KX_CALL KX_GetWorkTime_BothLaser(uint32_t* value);
/** Reads the work time of laser 1 (register 0x215, read only). 0; 1. */
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser1(uint32_t* value);
/** Reads the work time of laser 2 (register 0x216, read only). 0; 1. */
KX_API uint16_t KX_CALL KX_GetWorkTime_Laser2(uint32_t* value);
/** Reads the second laser time counter (register 0x217). 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalLaserWorkTime2(uint32_t* value);
/** Presets the second laser time counter (register 0x217). The write's status. */
KX_API uint16_t KX_CALL KX_SetTotalLaserWorkTime2(uint32_t value);
/** Reads the error counter (register 0x31C, also user parameter 0x1509). 0; 1. */
KX_API uint16_t KX_CALL KX_GetErrCounter(uint32_t* value);
/** Presets the error counter (register 0x31C). The write's status. */
KX_API uint16_t KX_CALL KX_SetErrCounter(uint32_t value);
/** Reads the PDC count (register 0x31F, read only); *value is set to 0 before the read.
 * 0; 1. */
KX_API uint16_t KX_CALL KX_GetTotalPDCNum(uint32_t* value);
/** Reads the vendor identifier (register 0x596). 0; 1. */
KX_API uint16_t KX_CALL KX_GetVendorID(uint32_t* value);
/** Writes the vendor identifier (register 0x596). The write's status. */
KX_API uint16_t KX_CALL KX_SetVendorID(uint32_t value);
/** Reads the board output configuration (register 0x380). 0; 1. */
KX_API uint16_t KX_CALL KX_Board_GetOutputConfig(uint32_t* value);
/** Writes the board output configuration (register 0x380). The write's status. */
KX_API uint16_t KX_CALL KX_Board_SetOutputConfig(uint32_t value);
/** Reads the process interval (register 0x0C0, read only), in the controller's unit.
 * 0; 1. */
KX_API uint16_t KX_CALL KX_QueryProcessInterval(uint32_t* value);
/** Feed repay in millimetres (thousandths on the wire). 0 and the value, or 1. */
KX_API uint16_t KX_CALL KX_GetFeedRepay(double* value);
/** Writes the feed repay in millimetres (thousandths on the wire). The write's status. */
KX_API uint16_t KX_CALL KX_SetFeedRepay(double value);
/** The process feed length in millimetres. 0 and the value, or 1. */
KX_API uint16_t KX_CALL KX_ReadProcessFeedLength(double* value);
/** Work length of axis 1..4, in the controller's unit. 0 and the value; 1 for another axis (nothing sent), a
 * missing pointer or a failed read. */
KX_API uint16_t KX_CALL KX_GetTotalWorkLength(uint16_t axis, uint32_t* value);
/** Presets the work length of axis 1..4. The write's status; 1 for an axis outside 1..4
 * (nothing sent). */
KX_API uint16_t KX_CALL KX_SetTotalWorkLength(uint16_t axis, uint32_t value);
/** Writes 0 to the work length of axes 1 to 4 in order. 0; 1 at the first failed write. */
KX_API uint16_t KX_CALL KX_ZeroTotalWorkLength(void);
/** The log's position word: both set to 0, then a = its high and b = its low 16 bits.
 * 0; 1 when the read fails or a pointer is missing. */
KX_API uint16_t KX_CALL KX_GetLogIndex(uint16_t* a, uint16_t* b);
/** Number of date and time values of KX_ReadLog, KX_GetFileStartTime and
 * KX_GetFileFinishTime. */
#define KX_DATE_TIME_COUNT 6

/** Log entry 0..255: date_time[#KX_DATE_TIME_COUNT] = year (0..99), month, day, hour, minute, second, and
 * the entry's signed event value. 0; 1 for a larger index (nothing sent), a missing
 * pointer or a failed read (outputs untouched). */
KX_API uint16_t KX_CALL KX_ReadLog(uint16_t index, uint16_t* date_time, int32_t* value);
/** When a stored document last started: date_time[#KX_DATE_TIME_COUNT] = year, month, day,
 * hour, minute, second as the controller keeps them. The index is limited (0 gives 1;
 * above the catalogue gives its last document). 0; 1 when the read fails or date_time is
 * missing (untouched). */
KX_API uint16_t KX_CALL KX_GetFileStartTime(uint16_t index, uint16_t* date_time);
/** As KX_GetFileStartTime for the finish time (index 0 is kept on models that have it). */
KX_API uint16_t KX_CALL KX_GetFileFinishTime(uint16_t index, uint16_t* date_time);
/** How often a stored document has run (a count). *value is set to 0, then read; the index is
 * limited to 1..99 (1..1119 on the large catalogues). 0; 1 failed (value 0). */
KX_API uint16_t KX_CALL KX_GetDocumentWorkNum(uint16_t index, uint32_t* value);
/** Presets a document's run count, the index limited as by KX_GetDocumentWorkNum. The
 * write's status; 1 for a negative value (nothing sent). */
KX_API uint16_t KX_CALL KX_SetDocumentWorkNum(uint16_t index, int32_t value);
/** @} */

/** @defgroup kx_jobfile Job file reading
 * @{ */

/** Number of values of a KX_JobDataItem. */
#define KX_JOB_ITEM_VALUES 4
/** Smallest buffer KX_UFile_GetFlagInfo fills. */
#define KX_JOB_FLAG_INFO_SIZE 400

/** One decoded item of a loaded job file: 40 bytes, five 64-bit words. */
typedef struct KX_JobDataItem {
  uint16_t kind;       /**< item kind: which command the item came from (KX_ITEM_...) */
  uint16_t valueCount; /**< how many of `values` carry meaning, 0 to 4 */
  uint8_t unused[4];   /**< keeps the values on an 8-byte boundary */
  /** The command's values in order: lengths in millimetres, powers in percent, speeds,
   * delays and the interval scaled back as the composer carried them (/1000, /1000000). */
  double values[KX_JOB_ITEM_VALUES];
} KX_JobDataItem;

/** @name Item kinds
 * The kind of a KX_JobDataItem: which command of the job file the item came from. Values are
 * in the units KX_JobDataItem's values describe.
 * @{ */
/** A reference point mode; value: the mode as KX_wSetRefPointMode takes it. */
#define KX_ITEM_REFERENCE_POINT_MODE 0
/** Absolute processing; no values. */
#define KX_ITEM_ABSOLUTE_PROCESSING 1
/** The start of processing; no values. */
#define KX_ITEM_START_PROCESSING 2
/** A feed repeat; values: the count, the distance (mm). */
#define KX_ITEM_FEED_REPEAT 3
/** The process area's top left corner; values: x, y (mm). */
#define KX_ITEM_PROCESS_TOP_LEFT 4
/** The process area's bottom right corner; values: x, y (mm). */
#define KX_ITEM_PROCESS_BOTTOM_RIGHT 5
/** The end of the job; no values. */
#define KX_ITEM_END 6
/** The Z axis mapping; value: the mapping as KX_wMapAxisZ takes it. */
#define KX_ITEM_Z_MAPPING 7
/** The U axis mapping; value: the mapping as KX_wMapAxisU takes it. */
#define KX_ITEM_U_MAPPING 8
/** The document's minimum point; values: x, y (mm). */
#define KX_ITEM_DOCUMENT_MIN_POINT 9
/** The document's maximum point; values: x, y (mm). */
#define KX_ITEM_DOCUMENT_MAX_POINT 10
/** The pen offset; values: x, y (mm). */
#define KX_ITEM_PEN_OFFSET 11
/** The laser offset; values: x, y (mm). */
#define KX_ITEM_LASER_OFFSET 12
/** The second laser's offset switched; value: 1 on, 0 off. */
#define KX_ITEM_SECOND_LASER_OFFSET 13
/** A layer's speed; values: the layer, the speed. */
#define KX_ITEM_LAYER_SPEED 256
/** A layer's minimum power; values: the layer, the laser, the power (%). */
#define KX_ITEM_LAYER_MIN_POWER 257
/** A layer's maximum power; values: the layer, the laser, the power (%). */
#define KX_ITEM_LAYER_MAX_POWER 258
/** A layer's colour; values: the layer, the colour word. */
#define KX_ITEM_LAYER_COLOUR 259
/** The number of layers; value: the count. */
#define KX_ITEM_LAYER_COUNT 260
/** A layer's minimum point; values: the layer, x, y (mm). */
#define KX_ITEM_LAYER_MIN_POINT 261
/** A layer's maximum point; values: the layer, x, y (mm). */
#define KX_ITEM_LAYER_MAX_POINT 262
/** The start of an array; value: the argument it was started with. */
#define KX_ITEM_ARRAY_START 512
/** An array's minimum point; values: x, y (mm). */
#define KX_ITEM_ARRAY_MIN_POINT 513
/** An array's maximum point; values: x, y (mm). */
#define KX_ITEM_ARRAY_MAX_POINT 514
/** An array's step; values: x, y (mm). */
#define KX_ITEM_ARRAY_STEP 515
/** An array's mirroring; values: four choices, 1 on, 0 off. */
#define KX_ITEM_ARRAY_MIRROR 516
/** An array's repetition; values: the two counts, the two spacings (mm). */
#define KX_ITEM_ARRAY_REPEAT 517
/** The end of an array; no values. */
#define KX_ITEM_ARRAY_END 518
/** The work mode; value: the mode. */
#define KX_ITEM_WORK_MODE 768
/** The layer that follows; value: the layer. */
#define KX_ITEM_LAYER_NUMBER 769
/** The layer device; value: 0 or 1. */
#define KX_ITEM_LAYER_DEVICE 770
/** The blower switched; value: 1 on, 0 off. */
#define KX_ITEM_BLOWER 771
/** The first laser's on delay; value: the delay. */
#define KX_ITEM_LASER_ON_DELAY 772
/** The first laser's off delay; value: the delay. */
#define KX_ITEM_LASER_OFF_DELAY 773
/** A through power; values: the laser, the power (%). */
#define KX_ITEM_THROUGH_POWER 774
/** The second laser's on delay; value: the delay. */
#define KX_ITEM_LASER2_ON_DELAY 775
/** The second laser's off delay; value: the delay. */
#define KX_ITEM_LASER2_OFF_DELAY 776
/** The laser tubes enabled; values: tube 1, tube 2, 1 on, 0 off. */
#define KX_ITEM_LASER_TUBES 777
/** The extension I/O enabled; values: four enables, 1 on, 0 off. */
#define KX_ITEM_EXTENSION_IO 778
/** The end of a block; no values. */
#define KX_ITEM_BLOCK_END 779
/** A minimum power; values: the laser, the power (%). */
#define KX_ITEM_MIN_POWER 780
/** A maximum power; values: the laser, the power (%). */
#define KX_ITEM_MAX_POWER 781
/** A move; values: the x, y it reaches (mm). */
#define KX_ITEM_MOVE 1024
/** A line; values: the x, y it reaches (mm). */
#define KX_ITEM_LINE 1025
/** The laser interval; value: the interval. */
#define KX_ITEM_LASER_INTERVAL 1026
/** An auxiliary axis move; values: the axis, the target (mm), the second target when X and Y
 * move together (mm, else 0), the mode. */
#define KX_ITEM_AXIS_MOVE 1027
/** The axis speed; value: the speed. */
#define KX_ITEM_AXIS_SPEED 1028
/** The forced engraving speed; value: the speed. */
#define KX_ITEM_FORCED_ENGRAVING_SPEED 1029
/** A delay; value: the delay. */
#define KX_ITEM_DELAY 1030
/** An immediate power; values: the laser, the power (%). */
#define KX_ITEM_IMMEDIATE_POWER 1031
/** An end power; values: the laser, the power (%). */
#define KX_ITEM_END_POWER 1032
/** A temporary end; no values. */
#define KX_ITEM_TEMPORARY_END 1033
/** @} */

/** Tests that a file is a job file (first clear byte D8, last D7). 0 it is; 1 it is not;
 * 65535 it cannot be opened or not even its first and last byte read. */
KX_API uint16_t KX_CALL KX_IsValidUFile(const char* path);
/** Loads a job file into the item list. 0 loaded (the walk stands on the first item);
 * 1 cannot be opened; 2 not a job file (1 and 2 keep the former items); 3 it could not be
 * read, or memory ran out (the list is left empty). Memory follows the items the file
 * gives (the file once, and 40 bytes per item), so a long file of few items loads (0)
 * where room for an item per command byte would not fit. */
KX_API uint16_t KX_CALL KX_UFile_Load(const char* path);
/** Empties the item list. Always 0. */
KX_API uint16_t KX_CALL KX_UFile_Release(void);
/** Copies the first item into *item. 0 copied; 1 the list is empty or item is missing
 * (nothing copied). */
KX_API uint16_t KX_CALL KX_UFile_GetFirstData(KX_JobDataItem* item);
/** Moves the walk on one item and copies it (right after a load the walk stands on the first
 * item, so this gives the second). 0 copied; 1 the end was reached or item is missing
 * (nothing copied); after the end the next call gives the first item again. */
KX_API uint16_t KX_CALL KX_UFile_GetNextData(KX_JobDataItem* item);
/** Reads back a job file's flag information into buffer (at least
 * #KX_JOB_FLAG_INFO_SIZE bytes; 4 per word,
 * most significant first) and sets *count to the bytes written. 0 found; 1 a missing
 * argument or the file cannot be opened; 2 not a job file; 4 no usable flag information
 * within its first 1024 bytes (none, length 0 or not a multiple of 5, more than 100 words,
 * or reaching past the bytes read; also 4, not 0, when a length byte is a command byte).
 * Buffer and count are written only on 0. */
KX_API uint16_t KX_CALL KX_UFile_GetFlagInfo(const char* path, uint8_t* buffer, uint16_t* count);
/** Sets a job file's material layer (clamped to 1..50) in its first 1024 bytes, or inserts
 * the command after the last reference-point command there (else after the first command).
 * The file (links followed) keeps its mode, owner and hard links: it is replaced whole
 * by rename where that changes none of them, else rewritten in place. 0 done; 1 cannot be
 * opened; 2 not a job file; 3 cannot be read; 4 the new contents cannot be written: also
 * 4, not 0, for a file the caller may not write (left untouched), and 0, not 4, for a
 * writable file in a folder the caller may not write. After 4 the file keeps its old
 * contents, except when a rewrite in place fails part way. */
KX_API uint16_t KX_CALL KX_UFile_ModifyMatLayer(const char* path, uint16_t layer);
/** Writes a copy of a job file with the base command forms replaced by the extended ones;
 * empties the item list once the source is found to be a job file. 0 done; 1 the source
 * cannot be opened; 2 it is not a job file; 3 it cannot be read; 4 the target cannot be
 * created or written, also for an existing target that is no regular file or that the
 * caller may not write (refused untouched); 5 the source holds a
 * malformed flag-information command (length 0, not a multiple of 5, or running past its
 * end). On 4 and 5 no target is left behind. An existing target (links followed) is
 * treated as by KX_UFile_ModifyMatLayer: it keeps its mode, owner and hard links. */
KX_API uint16_t KX_CALL KX_UFile_OudToOuE(const char* source, const char* target);
/** @} */

/** @defgroup kx_update Firmware and font update
 * @{ */

/** Checks a firmware update file. 0 valid; 1 cannot be opened or read; 2 shorter than
 * its 38588-byte header, a wrong header size, or a board id count outside 1..50;
 * 3 the stored file size differs from the file's length; 4 the body's byte sum differs. */
KX_API uint16_t KX_CALL KX_IsValidUPDFile(const char* path);
/** Tests that the connected controller's board id is listed in the update file's header.
 * 0 listed; 1 the header cannot be read (file not longer than 38588 bytes); 2 a count of
 * 0 or above 100, or not listed; 65535 the board id cannot be read from the controller. */
KX_API uint16_t KX_CALL KX_CheckUPDRight(const char* path);
/** Checks a raw image file (".BIN", ".UPD" or ".HEX", any case) for size class 0, 1 or 2
 * (256 KiB, 512 KiB, 1 MiB). 0 acceptable; 1 wrong extension, size class or ".HEX"
 * content (not exactly one digit pair per image byte after 16 leading bytes); 2 cannot
 * be opened or read, or a ".BIN"/".UPD" file above the size limit. */
KX_API uint16_t KX_CALL KX_IsUpdateFileValid(const char* path, uint16_t size_class);
/** Stores a raw image (102401 bytes up to the size limit of size_class, beginning with
 * "TIPA\rYSX") at `target`: the 32-bit `word` little-endian, then the scrambled image.
 * 0 written; 1 any failure. The image is written beside `target` and renamed over it
 * once complete, so a failed save leaves what was at `target` as it was; a `target` that
 * exists and is no regular file is refused (1) untouched. */
KX_API uint16_t KX_CALL KX_SaveUPDFile(uint16_t size_class, const char* raw_path, const char* target,
                                       uint32_t word);
/** Sends a firmware update file to the controller in pieces of 1024 bytes, 10 ms apart,
 * and waits 1000 ms after the last. 0 sent; 1 the file cannot be read or a piece was not
 * sent (the transfer stops there); 2 its image kind or length allows no transfer image. */
KX_API uint16_t KX_CALL KX_Upgrade(const char* path);
/** Sends a font file's image (225286 bytes, 221 pieces, no pauses) to the controller.
 * 0 sent; 1 a piece was not sent (the transfer stops there); 2 the font file cannot be
 * loaded (unreadable, more than 7040 records, or a record with a wrong sum). */
KX_API uint16_t KX_CALL KX_UpgradFontFile(const char* path);
/** @} */

/** @defgroup kx_extensions Library extensions
 * @{ */

/** Library extension: the version of the library that is loaded, to compare with the
 * KXLIB_VERSION_... values of kxlib_version.h the host was built with.
 * 0 with all three written; 1 a missing out-pointer (nothing written). */
KX_API uint32_t KX_CALL KX_GetLibVersion(uint32_t* major, uint32_t* minor, uint32_t* patch);
/** The progress callback of KX_SetTransferProgress: the pieces sent so far, the pieces
 * in all, and the `user` value given with the callback. */
typedef void (KX_CALL *KX_TransferProgress)(uint32_t pieces_sent, uint32_t pieces_total, void* user);
/** Library extension: follows a firmware or font transfer. `callback` is called on the
 * caller's thread after each piece that went out (on the network: was acknowledged),
 * with the pieces sent so far and the pieces in all, and `user` passed through. NULL
 * stops the calls. The transfer functions behave the same with or without a callback.
 * 0; 1 not registered (out of memory). */
KX_API uint32_t KX_CALL KX_SetTransferProgress(KX_TransferProgress callback, void* user);
/** Library extension: turns `count` clear job bytes into the scrambled form that job
 * files hold and the link carries, in place (KX_UnscrambleJobBytes undoes it), for
 * hosts that read documents back from the controller and store them as job files.
 * 0; 1 a missing buffer with a count above 0. */
KX_API uint32_t KX_CALL KX_ScrambleJobBytes(uint8_t* bytes, uint32_t count);
/** Library extension: turns `count` scrambled job bytes back into clear bytes, in place
 * (the reverse of KX_ScrambleJobBytes). 0; 1 a missing buffer with a count above 0. */
KX_API uint32_t KX_CALL KX_UnscrambleJobBytes(uint8_t* bytes, uint32_t count);
/** @} */

/** @defgroup kx_sessions Sessions: several controllers from one process
 * Library extension. A session holds everything the library keeps between calls: the
 * link (mode, transports, address, model, stream flag, local-port setting), the job in
 * composition, the parameter records, the loaded job file and its walk, and the transfer
 * progress callback. Every other function acts on the calling thread's session; a thread
 * that never selects one uses the default session (id 0), which always exists, so hosts
 * of one controller need none of these functions. Calls on one session are serialised;
 * calls on different sessions run in parallel and never wait on each other.
 * The selection belongs to the thread: each thread selects its session itself.
 * @{ */

/** Status of the session functions: done. */
#define KX_SESSION_OK 0u
/** Status of the session functions: not done (each function says why). */
#define KX_SESSION_FAILED 1u
/** Sessions that may exist at once besides the default session. */
#define KX_SESSION_LIMIT 1024u

/** Makes a session with the defaults of a freshly loaded library (no link open) and
 * writes its id: never 0, never one given out before while the process lives.
 * 0; 1 a missing out-pointer, KX_SESSION_LIMIT sessions exist, or out of memory
 * (nothing written). */
KX_API uint32_t KX_CALL KX_SessionCreate(uint32_t* session);
/** From now on the calling thread's calls act on `session`; 0 selects the default session.
 * 0; 1 an id that is unknown or destroyed (the thread's selection is then unchanged). */
KX_API uint32_t KX_CALL KX_SessionUse(uint32_t session);
/** The calling thread's session id (0 for the default session), also when that session
 * has been destroyed since. 0; 1 a missing out-pointer. */
KX_API uint32_t KX_CALL KX_SessionCurrent(uint32_t* session);
/** Closes the session's link and frees its state. A call running on it finishes first.
 * A thread still bound to it gets each function's failure status from every later call
 * (nothing is sent or touched) until it selects another session. 0; 1 for 0, an unknown
 * or already destroyed id, or when called from inside a call on that session (from its
 * transfer progress callback), nothing done. */
KX_API uint32_t KX_CALL KX_SessionDestroy(uint32_t session);
/** @} */

/** @defgroup kx_verified_download Verified download
 * @{ */

#define KX_DOWNLOAD_STORED 0u        /**< the stored document equals the file */
#define KX_DOWNLOAD_LINK_FAILED 1u   /**< no open link (or the session was destroyed), or a
                                        frame or request stayed unanswered after six tries; an unfinished download is then
                                        ended and what it stored deleted if the link allows,
                                        else the controller may hold it open (taking later
                                        commands as job data until a name block or an end
                                        command comes) or keep a copy that was not proved */
#define KX_DOWNLOAD_REFUSED 2u       /**< the controller refused the name (a full store), a
                                        frame, or the deletion of a copy that differed; a
                                        download it refused is ended and what it stored
                                        deleted */
#define KX_DOWNLOAD_UNREADABLE 3u    /**< the file cannot be opened or read; nothing sent */
#define KX_DOWNLOAD_NOT_A_JOB 4u     /**< the file is no job: its first clear byte is not D8,
                                        or its first end command D7 is not its last byte;
                                        nothing sent */
#define KX_DOWNLOAD_COPY_DIFFERED 5u /**< the stored copy differed on every attempt; each
                                        copy that differed was deleted */
#define KX_DOWNLOAD_BAD_ARGUMENT 6u  /**< a missing path or name, an empty name, one longer
                                        than a frame carries, or 0 attempts; nothing sent */
/** Library extension: stores the job file at `path` on the controller as the document
 * `name` and proves it. The document is announced, the file's frames follow (whole
 * commands, at most 1998 bytes each, the end command in a frame of its own), and a frame
 * whose acknowledgement does not come is sent again. The stored document is then read
 * back (its catalogue entry and its pages with their sums) and compared with the file byte
 * for byte; a copy that differs is deleted and the download starts again, up to `attempts`
 * times in all. `progress` (may be NULL) is called on the caller's thread with the frames
 * acknowledged and the frames in all, from 0 again at each attempt; it must not call
 * functions that talk to the controller, which would take them for job data. The read-back
 * costs about as much again as the download; a frame or request that stays unanswered
 * costs up to 2 s per try. Statuses: the KX_DOWNLOAD_ values. */
KX_API uint32_t KX_CALL KX_DownloadJobFile(const char* path, const char* name, uint32_t attempts,
                                           KX_TransferProgress progress, void* user);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* KXLIB_H */
