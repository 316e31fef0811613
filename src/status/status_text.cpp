#include "status/status_text.h"

#include <array>

namespace kx::status {
namespace {

// One meaning: a status value, or a range of them (the parameter records' step numbers).
struct Meaning {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  const char* text = nullptr;
};

constexpr Meaning Is(std::uint32_t value, const char* text) { return {value, value, text}; }
constexpr Meaning Range(std::uint32_t low, std::uint32_t high, const char* text) { return {low, high, text}; }

// Meanings that many functions share; a row's own meanings come first.
enum class Shared : std::uint8_t {
  kNone,
  kSend,     // the send path: 1, 2, 4
  kRead,     // a getter: 1 for a missing out-pointer or a failed read
  kCompose,  // a composing function: 1 for a refused argument or a failed write
};

constexpr std::array kSendMeanings = {
    Is(1, "no link, nothing to send, or no or a bad acknowledgement"),
    Is(2, "the controller refused the frame"),
    Is(4, "a short network send"),
};
constexpr std::array kReadMeanings = {
    Is(1, "a missing out-pointer, or the read failed (no link, no acknowledgement or no valid reply)"),
};
constexpr std::array kComposeMeanings = {
    Is(1, "a refused argument (nothing written), or a failed write: no open job file, a failed file "
          "write, or a failed batch down the link"),
};

// One row per exported function: its shared meanings and up to six of its own.
struct Row {
  const char* function;
  Shared shared;
  std::array<Meaning, 6> own{};
};

constexpr const char* kExchangeFailed = "the send failed, or the reply was missing or wrong";

// clang-format off
constexpr Row kRows[] = {
    // Statuses and their meanings
    {"KX_StatusText", Shared::kNone},
    // Link
    {"KX_Open", Shared::kNone, {Is(0, "opened"),
        Is(1, "missing or malformed address, the transport failed to open, the board id was unreadable, "
             "or the local UDP port is held by another socket"),
        Is(2, "the controller is of another model (the link was closed again)")}},
    {"KX_Close", Shared::kNone},
    {"KX_SetIPPort", Shared::kNone},
    {"KX_SetTCPOnOff", Shared::kNone},
    // Raw sending
    {"KX_SendCommand", Shared::kSend, {Is(1, "no link, a count of 0 or less, a missing buffer, more than 1998 "
                                             "bytes on UDP, or no or a bad acknowledgement")}},
    {"KX_WritePort", Shared::kSend},
    // Raw registers
    {"KX_ReadParam", Shared::kNone, {Is(1, "a missing buffer or no valid reply")}},
    {"KX_ReadParam2", Shared::kNone, {Is(1, "a missing buffer or no valid reply")}},
    {"KX_ReadParam_New", Shared::kNone, {Is(1, "a missing buffer or no valid reply")}},
    {"KX_WriteParam", Shared::kSend, {Is(1, "a missing buffer, no link, or no or a bad acknowledgement")}},
    {"KX_WriteParam_New", Shared::kSend, {Is(1, "a missing buffer, no link, or no or a bad acknowledgement")}},
    // Identity and status
    {"KX_SetCardType", Shared::kNone, {Is(1, "an unknown model code (nothing changed)")}},
    {"KX_GetCardType", Shared::kNone, {Is(1, "a missing address or out-pointer"),
        Is(0xFFFFFFFF, "the link did not open or the board id was unreadable")}},
    {"KX_GetManiboardVer", Shared::kNone, {Is(1, "a missing buffer or no valid reply")}},
    {"KX_GetMachineStauts", Shared::kNone, {Is(1, "a missing record or a failed read")}},
    {"KX_IsMove", Shared::kRead},
    {"KX_GetAxisPos", Shared::kNone, {Is(1, "an axis outside 1..8 (nothing sent), a missing out-pointer or a failed read")}},
    {"KX_ReadRunInfo", Shared::kNone, {Is(1, "a missing record or no valid reply")}},
    {"KX_GetCardWarning", Shared::kRead},
    {"KX_SetSystemTime", Shared::kSend},
    {"KX_GetSystemTime", Shared::kRead},
    // Process control and manual motion
    {"KX_StopProcess", Shared::kSend},
    {"KX_PauseProcess", Shared::kSend},
    {"KX_RestoreProcess", Shared::kSend},
    {"KX_HomeXY", Shared::kSend},
    {"KX_HomeZ", Shared::kSend},
    {"KX_HomeU", Shared::kSend},
    {"KX_HomeA", Shared::kSend},
    {"KX_HomeB", Shared::kSend},
    {"KX_FocusZ", Shared::kSend},
    {"KX_KeyDown", Shared::kSend, {Is(2, "a key outside 16..28 (nothing sent), or the controller refused the frame")}},
    {"KX_KeyUp", Shared::kSend, {Is(2, "a key outside 0..12 (nothing sent), or the controller refused the frame")}},
    {"KX_SetRing", Shared::kSend},
    {"KX_SetEngVel", Shared::kSend},
    {"KX_ExSetMinPower", Shared::kSend, {Is(1, "the first send failed (the second was not sent)")}},
    {"KX_ExSetMaxPower", Shared::kSend, {Is(1, "the first send failed (the second was not sent)")}},
    {"KX_AxisMove", Shared::kSend, {Is(1, "an axis or mode out of range (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_AxisMoveEx", Shared::kSend, {Is(1, "an axis or mode out of range (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_AxisMoveXY", Shared::kSend, {Is(1, "a mode out of range (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_SendTextToHMI", Shared::kSend, {Is(1, "missing text or a length outside 1..120 (nothing sent), no link, or no or "
                                               "a bad acknowledgement")}},
    // Board and extension inputs and outputs
    {"KX_Board_GetInput", Shared::kNone, {Is(1, "a missing out-pointer, or a missing or wrong reply"),
        Is(0xFFFFFFFF, "the command was not sent")}},
    {"KX_Board_GetOutput", Shared::kNone, {Is(1, "a missing out-pointer, or a missing or wrong reply"),
        Is(0xFFFFFFFF, "the command was not sent")}},
    {"KX_Board_Output", Shared::kSend, {Is(1, "a line above 31 (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_Ex_GetInput", Shared::kSend, {Is(1, "a missing out-pointer, no link, no acknowledgement, or a missing or wrong reply"),
        Is(2, "the reply's two copies of the word differ, or the controller refused the frame")}},
    {"KX_Ex_GetOutput", Shared::kSend, {Is(1, "a missing out-pointer, no link, no acknowledgement, or a missing or wrong reply"),
        Is(2, "the reply's two copies of the word differ, or the controller refused the frame")}},
    {"KX_Ex_Output", Shared::kSend},
    {"KX_Ex_wGetOutput", Shared::kSend, {Is(1, "a missing out-pointer, no link, no acknowledgement, or a missing or wrong reply")}},
    // Controller documents and job download
    {"KX_GetTotalDocNum", Shared::kRead},
    {"KX_GetSelDocumentIndex", Shared::kRead},
    {"KX_GetDocumentTime", Shared::kRead},
    {"KX_CalDocumentTime", Shared::kSend},
    {"KX_StrtSelDocument", Shared::kSend},
    {"KX_StrtSelDocumentEx", Shared::kNone, {Is(0, "accepted"), Is(1, "no or a wrong answer"),
        Is(2, "the controller declined the selection"), Is(0xFFFFFFFF, "the send failed")}},
    {"KX_StrtSelDocumentExx", Shared::kNone, {Is(0, "accepted"), Is(1, "no or a wrong answer"),
        Is(2, "the controller declined the selection"), Is(3, "a missing or empty name"), Is(0xFFFF, "the send failed")}},
    {"KX_DeleteDocument", Shared::kSend},
    {"KX_DeleteDocumentEx", Shared::kSend},
    {"KX_DeleteDocument2", Shared::kSend},
    {"KX_GetDocumentName", Shared::kNone, {Is(1, "a missing buffer or a failed read"),
        Is(2, "the send failed, or no or a wrong reply")}},
    {"KX_QueryLastFileName", Shared::kNone, {Is(1, "a missing buffer or a failed read"), Is(2, "the send failed"),
        Is(3, "no or a wrong reply"), Is(4, "a wrong reply tail")}},
    {"KX_GetDocumentPageNum", Shared::kNone, {Is(1, "a missing out-pointer, or a missing or wrong reply"),
        Is(2, "the send failed"), Is(3, "the reply is for another document")}},
    {"KX_GetDocumentPageData", Shared::kNone, {Is(0, "a page; more pages follow"),
        Is(1, "a missing buffer, the send or the receive failed, or a wrong reply"),
        Is(2, "a bad page sum, or the reply is for another document"), Is(3, "no job bytes on the page"),
        Is(4, "the last page")}},
    {"KX_GetDocumentDataEnd", Shared::kNone, {Is(2, "not sent")}},
    {"KX_GetMaxElementIndex", Shared::kNone, {Is(1, "a missing out-pointer (nothing sent)"),
        Is(2, "the reply is for another document"), Is(3, "the controller answered with code 63"),
        Is(4, "the controller answered with code 62"), Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetElementName", Shared::kNone, {Is(1, "an element above 9 or a missing out-pointer (nothing sent)"),
        Is(2, "the reply is for another element or document"), Is(3, "the reply is for another document"),
        Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetElementSize", Shared::kNone, {Is(1, "an element above 9 or a missing out-pointer (nothing sent)"),
        Is(2, "the reply is for another element or document"), Is(3, "the reply is for another document"),
        Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetElementWorkNum", Shared::kNone, {Is(1, "an element above 9 or a missing out-pointer (nothing sent), or "
                                                   "the reply's two copies differ"),
        Is(2, "the reply is for another element or document"), Is(3, "the reply is for another document"),
        Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetElementTargetNum", Shared::kNone, {Is(1, "an element above 9 or a missing out-pointer (nothing sent), or "
                                                     "the reply's two copies differ"),
        Is(2, "the reply is for another element or document"), Is(3, "the reply is for another document"),
        Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetCurFileNO", Shared::kNone, {Is(1, "a missing out-pointer (nothing sent)"),
        Is(2, "no current document (number 16383)"), Is(0xFFFFFFFF, kExchangeFailed)}},
    {"KX_GetFileFlagInfo", Shared::kNone, {Is(1, "a missing buffer or out-pointer (nothing sent)"),
        Is(2, "no flag information"), Is(3, "the reply is for another document"), Is(4, "a byte count below 1"),
        Is(5, "a byte count that is not a multiple of 5"),
        Is(0xFFFFFFFF, "the send failed, or the reply was missing, wrong or cut short")}},
    {"KX_ModifyFileWorkNumLmt", Shared::kSend},
    {"KX_StrtDownFile", Shared::kSend, {Is(1, "a missing or empty name, a name above 1993 bytes on UDP (nothing sent), "
                                              "no link, or no or a bad acknowledgement")}},
    {"KX_DownRelateFile", Shared::kSend},
    // Job composing
    {"KX_StrtWFile", Shared::kNone, {Is(1, "the job file cannot be created")}},
    {"KX_wMoveTo", Shared::kCompose},
    {"KX_wLineTo", Shared::kCompose},
    {"KX_wStrtProcess", Shared::kCompose},
    {"KX_wSetAbsProcess", Shared::kCompose},
    {"KX_wSetBlockEnd", Shared::kCompose},
    {"KX_wTempEnd", Shared::kCompose},
    {"KX_wSetProcessTopLeft", Shared::kCompose},
    {"KX_wSetProcessBottomRight", Shared::kCompose},
    {"KX_wSetFileEnd", Shared::kCompose},
    {"KX_wPListVel", Shared::kCompose},
    {"KX_wPListMinP", Shared::kCompose},
    {"KX_wPListMaxP", Shared::kCompose},
    {"KX_wPListMinPEx", Shared::kCompose},
    {"KX_wPListMaxPEx", Shared::kCompose},
    {"KX_wPListColor", Shared::kCompose},
    {"KX_wPListMaxLayer", Shared::kCompose},
    {"KX_wSetLayerNum", Shared::kCompose},
    {"KX_wSetWorkMode", Shared::kCompose},
    {"KX_wSetLayerDevice", Shared::kCompose},
    {"KX_wSetLayerBlower", Shared::kCompose},
    {"KX_wSetMatLayer", Shared::kCompose},
    {"KX_wSetForceEngVel", Shared::kCompose},
    {"KX_wSetAxisVel", Shared::kCompose},
    {"KX_wLaserOn", Shared::kCompose},
    {"KX_wLaserOff", Shared::kCompose},
    {"KX_wLaserOn2", Shared::kCompose},
    {"KX_wLaserOff2", Shared::kCompose},
    {"KX_wSetLaserInterval", Shared::kCompose},
    {"KX_ExwSetMinPower", Shared::kCompose},
    {"KX_ExwSetMaxPower", Shared::kCompose},
    {"KX_ExwSetImdPower", Shared::kCompose},
    {"KX_ExwSetEndPower", Shared::kCompose},
    {"KX_wSetThroughPower", Shared::kCompose},
    {"KX_wSetMinPowerEx", Shared::kCompose},
    {"KX_wSetMaxPowerEx", Shared::kCompose},
    {"KX_wSetThroughPowerEx", Shared::kCompose},
    {"KX_SetMinPowerEx", Shared::kSend},
    {"KX_SetMaxPowerEx", Shared::kSend},
    {"KX_wEnLaserTube", Shared::kCompose},
    {"KX_wEnLaserTubeEx", Shared::kCompose},
    {"KX_wEnExIO", Shared::kCompose},
    {"KX_wSetRefPointMode", Shared::kCompose},
    {"KX_wArrayStrt", Shared::kCompose},
    {"KX_wArrayRepeat", Shared::kCompose},
    {"KX_wArrayAdd", Shared::kCompose},
    {"KX_wArrayMirror", Shared::kCompose},
    {"KX_wArrayMinPoint", Shared::kCompose},
    {"KX_wArrayMaxPoint", Shared::kCompose},
    {"KX_wArrayEnd", Shared::kCompose},
    {"KX_wSetFeedRepeat", Shared::kCompose},
    {"KX_wSetElementFlag", Shared::kCompose},
    {"KX_wSetElementMaxIndex", Shared::kCompose},
    {"KX_wSetElementNameMaxIndex", Shared::kCompose},
    {"KX_wSetElementIndex", Shared::kCompose},
    {"KX_wSetElementNameIndex", Shared::kCompose},
    {"KX_wSetCurElementIndex", Shared::kCompose},
    {"KX_wSetElementName", Shared::kCompose},
    {"KX_wSetElementCountName", Shared::kCompose},
    {"KX_wSetElementCountStart", Shared::kCompose},
    {"KX_wSetElementCountStartEx", Shared::kCompose},
    {"KX_wSetElementCountEnd", Shared::kCompose},
    {"KX_wSetElementTargetNum", Shared::kCompose},
    {"KX_wSetElementArray", Shared::kCompose},
    {"KX_wSetElementArrayAdd", Shared::kCompose},
    {"KX_wSetElementArrayMinPoint", Shared::kCompose},
    {"KX_wSetElementArrayMaxPoint", Shared::kCompose},
    {"KX_wSetElementArrayMirror", Shared::kCompose},
    {"KX_wSetEnableBlockCutting", Shared::kCompose},
    {"KX_wSetFeedAutoCal", Shared::kCompose},
    {"KX_wSetFlagInfo", Shared::kCompose},
    {"KX_wAxisMove", Shared::kCompose},
    {"KX_wAxisMoveEx", Shared::kCompose},
    {"KX_wAxisMoveXY", Shared::kCompose},
    {"KX_AxisRelMove", Shared::kCompose},
    {"KX_wZeroAxis", Shared::kCompose},
    {"KX_wMapAxisZ", Shared::kCompose},
    {"KX_wMapAxisU", Shared::kCompose},
    {"KX_wAddDelay", Shared::kCompose},
    {"KX_wSetDocMinPoint", Shared::kCompose},
    {"KX_wSetDocMaxPoint", Shared::kCompose},
    {"KX_wSetPListMinPoint", Shared::kCompose},
    {"KX_wSetPListMaxPoint", Shared::kCompose},
    {"KX_wSetPListMinPointEx", Shared::kCompose},
    {"KX_wSetPListMaxPointEx", Shared::kCompose},
    {"KX_wSetPenOffset", Shared::kCompose},
    {"KX_wSetLaserOffset", Shared::kCompose},
    {"KX_wEnLaser2Offset", Shared::kCompose},
    {"KX_wSetDisplayOffset", Shared::kCompose},
    {"KX_Ex_wOutput", Shared::kCompose},
    {"KX_Ex_wWaitInput", Shared::kCompose},
    {"KX_wSetFileWorkNumLmt", Shared::kCompose},
    // Machine parameters, counters and logs
    {"KX_SetServoDelay", Shared::kSend},
    {"KX_GetServoDelay", Shared::kRead},
    {"KX_SetCardIP", Shared::kSend},
    {"KX_GetCardIP", Shared::kRead},
    {"KX_HMILock", Shared::kNone, {Is(0, "the panel is locked"), Is(1, "the read failed"), Is(2, "the panel is not locked")}},
    {"KX_HMIUnlock", Shared::kNone, {Is(1, "the read failed")}},
    {"KX_UploadUserPara", Shared::kNone, {Range(1, 61, "the step of this number failed (the fields of earlier steps were refreshed)"),
        Is(0xFFFF, "the first step failed")}},
    {"KX_DownloadUserPara", Shared::kNone, {Range(1, 70, "the step of this number failed"),
        Is(0xFFFF, "the first step failed")}},
    {"KX_UploadVendorPara", Shared::kNone, {Range(1, 103, "the step of this number failed (the fields of earlier steps were refreshed)"),
        Is(0xFFFF, "the first step failed")}},
    {"KX_DownloadVendorPara", Shared::kNone, {Range(1, 118, "the step of this number failed"),
        Is(0xFFFF, "the first step failed")}},
    {"KX_GetMachinePara", Shared::kNone, {Is(3, "an identifier that names no parameter, or a missing out-pointer")}},
    {"KX_SetMachinePara", Shared::kNone, {Is(3, "an identifier that names no parameter, or a value the parameter refuses (unchanged)")}},
    {"KX_GetMachineParaEx", Shared::kNone, {Is(3, "an identifier this function does not read, or a missing out-pointer"),
        Is(0xFFFF, "the read failed")}},
    {"KX_SetMachineParaEx", Shared::kNone, {Is(3, "an identifier this function does not write, or a value refused (nothing stored or sent)"),
        Is(0xFFFF, "a read or a write failed (the record keeps the new value)")}},
    {"KX_GetMachineParaExx", Shared::kRead},
    {"KX_SetMachineParaExx", Shared::kSend},
    {"KX_UpdateMachinePara", Shared::kSend},
    {"KX_SetVisionModeOn", Shared::kSend},
    {"KX_SetVisionModeOff", Shared::kSend},
    {"KX_SetPositionPoint", Shared::kSend},
    {"KX_GetPositionPoint", Shared::kRead},
    {"KX_GetEventInfo", Shared::kNone, {Is(1, "an index above 31 (nothing sent), a missing out-pointer or a failed read")}},
    {"KX_SetCustomData", Shared::kSend, {Is(1, "an index above 24 (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_GetCustomData", Shared::kNone, {Is(1, "an index above 24, a missing out-pointer or a failed read")}},
    {"KX_GetTotalOpenTime", Shared::kRead},
    {"KX_SetTotalOpenTime", Shared::kSend},
    {"KX_GetTotalWorkTime", Shared::kRead},
    {"KX_SetTotalWorkTime", Shared::kSend},
    {"KX_GetTotalWorkNum", Shared::kRead},
    {"KX_SetTotalWorkNum", Shared::kSend},
    {"KX_GetPreWorkTime", Shared::kRead},
    {"KX_SetPreWorkTime", Shared::kSend},
    {"KX_GetTotalLaserWorkTime", Shared::kRead},
    {"KX_SetTotalLaserWorkTime", Shared::kSend},
    {"KX_GetWorkTime_BothLaser", Shared::kRead},
    {"KX_GetWorkTime_Laser1", Shared::kRead},
    {"KX_GetWorkTime_Laser2", Shared::kRead},
    {"KX_GetTotalLaserWorkTime2", Shared::kRead},
    {"KX_SetTotalLaserWorkTime2", Shared::kSend},
    {"KX_GetErrCounter", Shared::kRead},
    {"KX_SetErrCounter", Shared::kSend},
    {"KX_GetTotalPDCNum", Shared::kRead},
    {"KX_GetVendorID", Shared::kRead},
    {"KX_SetVendorID", Shared::kSend},
    {"KX_Board_GetOutputConfig", Shared::kRead},
    {"KX_Board_SetOutputConfig", Shared::kSend},
    {"KX_QueryProcessInterval", Shared::kRead},
    {"KX_GetFeedRepay", Shared::kRead},
    {"KX_SetFeedRepay", Shared::kSend},
    {"KX_ReadProcessFeedLength", Shared::kRead},
    {"KX_GetTotalWorkLength", Shared::kNone, {Is(1, "an axis outside 1..4 (nothing sent), a missing out-pointer or a failed read")}},
    {"KX_SetTotalWorkLength", Shared::kSend, {Is(1, "an axis outside 1..4 (nothing sent), no link, or no or a bad acknowledgement")}},
    {"KX_ZeroTotalWorkLength", Shared::kNone, {Is(1, "a write failed (the later axes were not written)")}},
    {"KX_GetLogIndex", Shared::kRead},
    {"KX_ReadLog", Shared::kNone, {Is(1, "an index above 255 (nothing sent), a missing out-pointer or a failed read")}},
    {"KX_GetFileStartTime", Shared::kRead},
    {"KX_GetFileFinishTime", Shared::kRead},
    {"KX_GetDocumentWorkNum", Shared::kRead},
    {"KX_SetDocumentWorkNum", Shared::kSend, {Is(1, "a negative value (nothing sent), no link, or no or a bad acknowledgement")}},
    // Job file reading
    {"KX_IsValidUFile", Shared::kNone, {Is(0, "a job file"), Is(1, "not a job file"),
        Is(0xFFFF, "the file cannot be opened, or not even its first and last byte read")}},
    {"KX_UFile_Load", Shared::kNone, {Is(1, "the file cannot be opened (the former items are kept)"),
        Is(2, "not a job file (the former items are kept)"), Is(3, "the file could not be read (the list is empty)")}},
    {"KX_UFile_Release", Shared::kNone},
    {"KX_UFile_GetFirstData", Shared::kNone, {Is(1, "the item list is empty or the item is missing")}},
    {"KX_UFile_GetNextData", Shared::kNone, {Is(1, "the end of the list was reached or the item is missing")}},
    {"KX_UFile_GetFlagInfo", Shared::kNone, {Is(1, "a missing argument, or the file cannot be opened"), Is(2, "not a job file"),
        Is(4, "no usable flag information within the file's first 1024 bytes")}},
    {"KX_UFile_ModifyMatLayer", Shared::kNone, {Is(1, "the file cannot be opened"), Is(2, "not a job file"),
        Is(3, "the file cannot be read"), Is(4, "the new contents cannot be written (the file keeps its old contents)")}},
    {"KX_UFile_OudToOuE", Shared::kNone, {Is(1, "the source cannot be opened"), Is(2, "the source is not a job file"),
        Is(3, "the source cannot be read"), Is(4, "the target cannot be created or written"),
        Is(5, "the source holds a malformed flag-information command")}},
    // Firmware and font update
    {"KX_IsValidUPDFile", Shared::kNone, {Is(1, "the file cannot be opened or read"),
        Is(2, "shorter than its header, a wrong header size, or a board id count outside 1..50"),
        Is(3, "the stored file size differs from the file's length"), Is(4, "the body's byte sum differs")}},
    {"KX_CheckUPDRight", Shared::kNone, {Is(0, "the controller's board id is listed"),
        Is(1, "the header cannot be read"), Is(2, "a board id count of 0 or above 100, or the board id is not listed"),
        Is(0xFFFF, "the board id cannot be read from the controller")}},
    {"KX_IsUpdateFileValid", Shared::kNone, {Is(1, "a wrong extension, size class or \".HEX\" content"),
        Is(2, "the file cannot be opened or read, or is above the size limit")}},
    {"KX_SaveUPDFile", Shared::kNone, {Is(1, "the image could not be checked or stored (no file is left at the target)")}},
    {"KX_Upgrade", Shared::kNone, {Is(1, "the file cannot be read, or a piece was not sent (the transfer stopped there)"),
        Is(2, "the file's image kind or length allows no transfer image")}},
    {"KX_UpgradFontFile", Shared::kNone, {Is(1, "a piece was not sent (the transfer stopped there)"),
        Is(2, "the font file cannot be loaded")}},
    // Library extensions
    {"KX_GetLibVersion", Shared::kNone, {Is(1, "a missing out-pointer (nothing written)")}},
    {"KX_SetTransferProgress", Shared::kNone, {Is(1, "not registered (out of memory)")}},
    {"KX_ScrambleJobBytes", Shared::kNone, {Is(1, "a missing buffer with a count above 0")}},
    {"KX_UnscrambleJobBytes", Shared::kNone, {Is(1, "a missing buffer with a count above 0")}},
    // Sessions
    {"KX_SessionCreate", Shared::kNone, {Is(1, "a missing out-pointer, the session limit reached, or out of memory "
                                              "(nothing written)")}},
    {"KX_SessionUse", Shared::kNone, {Is(1, "an unknown or destroyed session id (the thread's selection is unchanged)")}},
    {"KX_SessionCurrent", Shared::kNone, {Is(1, "a missing out-pointer")}},
    {"KX_SessionDestroy", Shared::kNone, {Is(1, "the default session, an unknown or already destroyed id, or a call "
                                               "from inside a call on that session (nothing done)")}},
    // Verified download
    {"KX_DownloadJobFile", Shared::kNone, {
        Is(1, "the link failed: no open link, or a frame or request stayed unanswered (the controller may hold "
             "an unfinished download or a copy that was not proved)"),
        Is(2, "the controller refused the name (a full store?), a frame or the deletion of a copy that differed"),
        Is(3, "the file cannot be opened or read (nothing sent)"),
        Is(4, "not a job file, or one with an end command before its last byte (nothing sent)"),
        Is(5, "the stored copy differed from the file on every attempt (each copy deleted)"),
        Is(6, "a missing path or name, an empty name, one longer than a frame carries, or 0 attempts (nothing sent)")}},
};
// clang-format on

template <std::size_t N>
const char* Find(const std::array<Meaning, N>& meanings, std::uint32_t status) {
  for (const Meaning& m : meanings)
    if (m.text != nullptr && m.low <= status && status <= m.high) return m.text;
  return nullptr;
}

const char* FindShared(Shared shared, std::uint32_t status) {
  switch (shared) {
    case Shared::kSend: return Find(kSendMeanings, status);
    case Shared::kRead: return Find(kReadMeanings, status);
    case Shared::kCompose: return Find(kComposeMeanings, status);
    case Shared::kNone: break;
  }
  return nullptr;
}

const Row* FindRow(std::string_view function) {
  for (const Row& row : kRows)
    if (function == row.function) return &row;
  return nullptr;
}

}  // namespace

const char* StatusText(std::string_view function, std::uint32_t status) {
  const Row* row = FindRow(function);
  if (row == nullptr) return "unknown status";
  if (const char* own = Find(row->own, status)) return own;
  if (status == 0) return "success";
  if (const char* shared = FindShared(row->shared, status)) return shared;
  return "unknown status";
}

bool HasRow(std::string_view function) { return FindRow(function) != nullptr; }

}  // namespace kx::status
