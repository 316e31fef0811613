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

/* ---- Job composing ------------------------------------------------------------------ */

/* @@composer@@ */

/* ---- Machine parameters, counters and logs ------------------------------------------ */

/* @@params@@ */

/* ---- Job file reading -------------------------------------------------------------- */

/* @@jobfile@@ */

/* ---- Firmware and font update ------------------------------------------------------- */

/* @@update@@ */

/* ---- Library extensions -------------------------------------------------------------- */

/* @@extensions@@ */

#ifdef __cplusplus
}
#endif

#endif /* KXLIB_H */
