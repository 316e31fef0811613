/* A host as Delphi, VB and C# programs are: kxlib.dll loaded at run time, the functions
 * looked up by their plain names and called through pointers of the header's own types.
 *
 * On 32-bit Windows the header's convention is stdcall: the DLL takes its arguments off
 * the stack. A DLL built with the other convention would leave them there and the caller's
 * stack would drift by the arguments' size on every call. So each call here is made once
 * through a probe that counts the bytes the callee removed, and many times through the
 * typed pointers with the stack pointer compared before and after; the probe's own test
 * is a cdecl and a stdcall function of this program. Exit status 0 when all of that holds. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "kxlib.h"
#include "kxlib_version.h"

static int failures = 0;

#define CHECK(condition, ...)              \
  do {                                     \
    if (!(condition)) {                    \
      printf("FAILED %s: ", #condition);   \
      printf(__VA_ARGS__);                 \
      printf("\n");                        \
      ++failures;                          \
    }                                      \
  } while (0)

/* The pointer types come from the declarations themselves, calling convention included. */
#define KX_POINTER(name) __typeof__(&name)
/* Any function, as GetProcAddress hands it out. */
typedef void (*any_fn)(void);
#define BIND(library, name) \
  KX_POINTER(name) p_##name = (KX_POINTER(name))(void (*)(void))GetProcAddress(library, #name)

#if defined(__i386__)
/* uint32_t kx_probe(any_fn fn, const uint32_t* args, uint32_t words, uint32_t* popped):
 * pushes `words` argument words (the first lowest, as C passes them), calls fn, and sets
 * *popped to the bytes fn took off the stack. The stack pointer is restored from a saved
 * register whatever the callee did, so a wrong convention is measured, not suffered. */
__asm__(
    ".text\n"
    ".globl _kx_probe\n"
    "_kx_probe:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 16(%ebp), %ecx\n"      /* words */
    "  movl 12(%ebp), %esi\n"      /* args */
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl (%esi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  movl %esp, %edi\n"          /* the stack as the callee receives it */
    "  call *8(%ebp)\n"
    "  movl %esp, %ecx\n"
    "  subl %edi, %ecx\n"          /* bytes the callee removed */
    "  movl 20(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");
uint32_t kx_probe(any_fn fn, const uint32_t* args, uint32_t words, uint32_t* popped);

static uint32_t __cdecl cdecl_sum(uint32_t a, uint32_t b, uint32_t c) { return a + b + c; }
static uint32_t __stdcall stdcall_sum(uint32_t a, uint32_t b, uint32_t c) { return a + b + c; }

static uintptr_t stack_pointer(void) {
  uintptr_t sp;
  __asm__ volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

/* The argument words of a double, low word first. */
static void put_double(uint32_t* words, double value) { memcpy(words, &value, sizeof value); }
#endif

int main(void) {
  HMODULE library = LoadLibraryA("kxlib.dll");
  if (!library) {
    printf("kxlib.dll did not load (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  BIND(library, KX_GetLibVersion);
  BIND(library, KX_SetMachinePara);
  BIND(library, KX_GetMachinePara);
  BIND(library, KX_ScrambleJobBytes);
  BIND(library, KX_UnscrambleJobBytes);
  BIND(library, KX_AxisMove);
  BIND(library, KX_StrtWFile);
  BIND(library, KX_wStrtProcess);
  BIND(library, KX_wPListVel);
  BIND(library, KX_wMoveTo);
  BIND(library, KX_wLineTo);
  BIND(library, KX_ExwSetMinPower);
  BIND(library, KX_wSetFileEnd);
  BIND(library, KX_UFile_Load);
  BIND(library, KX_UFile_GetFirstData);
  BIND(library, KX_UFile_GetNextData);
  BIND(library, KX_UFile_Release);
  BIND(library, KX_Close);
  const struct {
    const char* name;
    any_fn fn;
  } bound[] = {
      {"KX_GetLibVersion", (any_fn)p_KX_GetLibVersion}, {"KX_SetMachinePara", (any_fn)p_KX_SetMachinePara},
      {"KX_GetMachinePara", (any_fn)p_KX_GetMachinePara}, {"KX_ScrambleJobBytes", (any_fn)p_KX_ScrambleJobBytes},
      {"KX_UnscrambleJobBytes", (any_fn)p_KX_UnscrambleJobBytes}, {"KX_AxisMove", (any_fn)p_KX_AxisMove},
      {"KX_StrtWFile", (any_fn)p_KX_StrtWFile}, {"KX_wStrtProcess", (any_fn)p_KX_wStrtProcess},
      {"KX_wPListVel", (any_fn)p_KX_wPListVel}, {"KX_wMoveTo", (any_fn)p_KX_wMoveTo},
      {"KX_wLineTo", (any_fn)p_KX_wLineTo}, {"KX_ExwSetMinPower", (any_fn)p_KX_ExwSetMinPower},
      {"KX_wSetFileEnd", (any_fn)p_KX_wSetFileEnd}, {"KX_UFile_Load", (any_fn)p_KX_UFile_Load},
      {"KX_UFile_GetFirstData", (any_fn)p_KX_UFile_GetFirstData}, {"KX_UFile_GetNextData", (any_fn)p_KX_UFile_GetNextData},
      {"KX_UFile_Release", (any_fn)p_KX_UFile_Release}, {"KX_Close", (any_fn)p_KX_Close},
  };
  for (size_t i = 0; i < sizeof bound / sizeof bound[0]; ++i) {
    if (!bound[i].fn) {
      printf("GetProcAddress found no %s\n", bound[i].name);
      return 1;
    }
  }

#if defined(__i386__)
  {
    /* The probe itself: a cdecl callee leaves its 12 bytes, a stdcall one takes them. */
    const uint32_t sum_args[3] = {1, 2, 40};
    uint32_t popped = 99;
    CHECK(kx_probe((any_fn)cdecl_sum, sum_args, 3, &popped) == 43 && popped == 0, "cdecl popped %u", popped);
    CHECK(kx_probe((any_fn)stdcall_sum, sum_args, 3, &popped) == 43 && popped == 12, "stdcall popped %u", popped);

    /* The library: each callee removes exactly its arguments. */
    uint32_t major = 0, minor = 0, patch = 0;
    const uint32_t version_args[3] = {(uint32_t)(uintptr_t)&major, (uint32_t)(uintptr_t)&minor,
                                      (uint32_t)(uintptr_t)&patch};
    CHECK(kx_probe((any_fn)p_KX_GetLibVersion, version_args, 3, &popped) == 0 && popped == 12,
          "KX_GetLibVersion popped %u", popped);
    CHECK(major == KXLIB_VERSION_MAJOR && minor == KXLIB_VERSION_MINOR, "version %u.%u", major, minor);

    uint32_t para_args[3] = {0x1000};
    put_double(para_args + 1, -7.25);
    CHECK(kx_probe((any_fn)p_KX_SetMachinePara, para_args, 3, &popped) == 0 && popped == 12,
          "KX_SetMachinePara popped %u", popped);
    double stored = 0;
    const uint32_t get_args[2] = {0x1000, (uint32_t)(uintptr_t)&stored};
    CHECK((kx_probe((any_fn)p_KX_GetMachinePara, get_args, 2, &popped) & 0xFFFF) == 0 && popped == 8,
          "KX_GetMachinePara popped %u", popped);
    CHECK(stored == -7.25, "parameter 0x1000 read back as %g", stored);

    /* Six words: uint16_t, two doubles and a uint8_t (axis 9 is refused, nothing sent). */
    uint32_t move_args[6] = {9};
    put_double(move_args + 1, 1.5);
    put_double(move_args + 3, 2.5);
    move_args[5] = 0;
    CHECK(kx_probe((any_fn)p_KX_AxisMove, move_args, 6, &popped) == 1 && popped == 24,
          "KX_AxisMove popped %u", popped);
    CHECK(kx_probe((any_fn)p_KX_Close, NULL, 0, &popped) == 0 && popped == 0, "KX_Close popped %u", popped);
  }
  const uintptr_t sp_before = stack_pointer();
#endif

  /* Many calls through the typed pointers with arguments of every width. */
  uint8_t bytes[64], original[64];
  for (unsigned round = 0; round < 2000; ++round) {
    const double value = (double)round * 0.125 - 100.0;
    CHECK(p_KX_SetMachinePara(0x1000, value) == 0, "round %u", round);
    double read = 0;
    CHECK(p_KX_GetMachinePara(0x1000, &read) == 0 && read == value, "round %u: %g for %g", round, read, value);
    for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = original[i] = (uint8_t)(i * 7 + round);
    CHECK(p_KX_ScrambleJobBytes(bytes, sizeof bytes) == 0 && memcmp(bytes, original, sizeof bytes) != 0, "round %u",
          round);
    CHECK(p_KX_UnscrambleJobBytes(bytes, sizeof bytes) == 0 && memcmp(bytes, original, sizeof bytes) == 0,
          "round %u", round);
    CHECK(p_KX_AxisMove((uint16_t)(9 + round % 3), value, -value, (uint8_t)(round % 4)) == 1, "round %u", round);
    if (failures) break;
  }

  /* A job composed into a file with double arguments, read back through the record. */
  char path[MAX_PATH];
  char folder[MAX_PATH];
  if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "kxj", 0, path)) {
    printf("no temporary file\n");
    return 1;
  }
  static const double points[][2] = {{10.0, 20.0}, {30.5, 20.0}, {30.5, -5.25}, {-12.125, 7.75}};
  const size_t point_count = sizeof points / sizeof points[0];
  CHECK(p_KX_StrtWFile(path) == 0, "%s", path);
  CHECK(p_KX_wStrtProcess() == 0, "start of processing");
  CHECK(p_KX_wPListVel(0, 100.0) == 0, "layer speed");
  CHECK(p_KX_ExwSetMinPower(12.5, 40.0, 1) == 0, "minimum power");
  CHECK(p_KX_wMoveTo(points[0][0], points[0][1]) == 0, "move");
  for (size_t i = 1; i < point_count; ++i) CHECK(p_KX_wLineTo(points[i][0], points[i][1]) == 0, "line %u", (unsigned)i);
  CHECK(p_KX_wSetFileEnd() == 0, "file end");
  CHECK(p_KX_UFile_Load(path) == 0, "%s", path);
  KX_JobDataItem item;
  size_t matched = 0;
  unsigned items = 0;
  for (uint16_t status = p_KX_UFile_GetFirstData(&item); status == 0 && items < 1000;
       status = p_KX_UFile_GetNextData(&item), ++items) {
    if (matched < point_count && item.valueCount >= 2 && fabs(item.values[0] - points[matched][0]) < 1e-9 &&
        fabs(item.values[1] - points[matched][1]) < 1e-9)
      ++matched;
  }
  CHECK(matched == point_count, "%u of %u points read back from %u items", (unsigned)matched,
        (unsigned)point_count, items);
  p_KX_UFile_Release();
  DeleteFileA(path);

#if defined(__i386__)
  const uintptr_t sp_after = stack_pointer();
  CHECK(sp_after == sp_before, "the stack pointer moved by %ld bytes", (long)(sp_before - sp_after));
#endif
  FreeLibrary(library);
  if (failures) return 1;
  printf("kxlib.dll: %u functions called by their plain names through the header's types\n",
         (unsigned)(sizeof bound / sizeof bound[0]));
  return 0;
}
