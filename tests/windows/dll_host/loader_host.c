/* A host as Delphi, VB and C# programs are: kxlib.dll loaded at run time, the functions
 * looked up by their plain names and called through pointers of the header's own types.
 *
 * On 32-bit Windows the header's convention is stdcall: the DLL takes its arguments off
 * the stack. A DLL built with the other convention would leave them there and the caller's
 * stack would drift by the arguments' size on every call. So calls are made through a probe
 * that counts the bytes the callee removed (and that hands the DLL a stack aligned to 4
 * bytes only, as MSVC and Delphi hosts may), and many times through the typed pointers
 * with the stack pointer compared before and after; the probe's own test is a cdecl and a
 * stdcall function of this program. Exit status 0 when all of that holds. */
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

/* Any function, as GetProcAddress hands it out. */
typedef void (*any_fn)(void);

/* The pointer types come from the declarations themselves, calling convention included. */
#define KX_POINTER(name) __typeof__(&name)
#define FUNCTIONS(X)                                                                                 \
  X(KX_GetLibVersion) X(KX_SetMachinePara) X(KX_GetMachinePara) X(KX_ScrambleJobBytes)              \
  X(KX_UnscrambleJobBytes) X(KX_AxisMove) X(KX_StrtWFile) X(KX_wStrtProcess) X(KX_wPListVel)         \
  X(KX_wMoveTo) X(KX_wLineTo) X(KX_ExwSetMinPower) X(KX_wSetFileEnd) X(KX_UFile_Load)                \
  X(KX_UFile_GetFirstData) X(KX_UFile_GetNextData) X(KX_UFile_Release) X(KX_Close)
#define DECLARE(name) static KX_POINTER(name) p_##name;
FUNCTIONS(DECLARE)

static int bind_all(HMODULE library) {
  int found = 1;
#define BIND(name)                                                                          \
  p_##name = (KX_POINTER(name))(any_fn)GetProcAddress(library, #name);                      \
  if (!p_##name) {                                                                          \
    printf("GetProcAddress found no %s\n", #name);                                          \
    found = 0;                                                                              \
  }
  FUNCTIONS(BIND)
  return found;
}

static const double points[][2] = {{10.0, 20.0}, {30.5, 20.0}, {30.5, -5.25}, {-12.125, 7.75}, {1.2345, -1.2345}};
#define POINT_COUNT (sizeof points / sizeof points[0])
/* As the job file holds them: whole micrometres, halves away from zero. */
static const double points_read[POINT_COUNT][2] = {
    {10.0, 20.0}, {30.5, 20.0}, {30.5, -5.25}, {-12.125, 7.75}, {1.235, -1.235}};

/* The job both ways of calling compose: the same bytes must come out. */
static void compose_typed(const char* path) {
  CHECK(p_KX_StrtWFile(path) == 0, "%s", path);
  CHECK(p_KX_wStrtProcess() == 0, "start of processing");
  CHECK(p_KX_wPListVel(0, 100.0) == 0, "layer speed");
  CHECK(p_KX_ExwSetMinPower(12.5, 40.0, 1) == 0, "minimum power");
  CHECK(p_KX_wMoveTo(points[0][0], points[0][1]) == 0, "move");
  for (size_t i = 1; i < POINT_COUNT; ++i) CHECK(p_KX_wLineTo(points[i][0], points[i][1]) == 0, "line %u", (unsigned)i);
  CHECK(p_KX_wSetFileEnd() == 0, "file end");
}

static size_t read_file(const char* path, unsigned char* buffer, size_t capacity) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  const size_t n = fread(buffer, 1, capacity, f);
  fclose(f);
  return n;
}

#if defined(__i386__)
/* uint32_t kx_probe(any_fn fn, const uint32_t* args, uint32_t words, uint32_t misalign,
 *                   uint32_t* popped):
 * pushes `words` argument words (the first lowest, as C passes them) onto a stack moved
 * `misalign` bytes off a 16-byte boundary, calls fn, and sets *popped to the bytes fn took
 * off the stack. The stack pointer is restored from a saved register whatever the callee
 * did, so a wrong convention is measured, not suffered. */
__asm__(
    ".text\n"
    ".globl _kx_probe\n"
    "_kx_probe:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  andl $-16, %esp\n"
    "  subl 20(%ebp), %esp\n"      /* misalign */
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
    "  movl 24(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");
uint32_t kx_probe(any_fn fn, const uint32_t* args, uint32_t words, uint32_t misalign, uint32_t* popped);

static uint32_t __cdecl cdecl_sum(uint32_t a, uint32_t b, uint32_t c) { return a + b + c; }
static uint32_t __stdcall stdcall_sum(uint32_t a, uint32_t b, uint32_t c) { return a + b + c; }

static uintptr_t stack_pointer(void) {
  uintptr_t sp;
  __asm__ volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

/* One call through the probe: its result, checked to have removed words * 4 bytes. */
static unsigned next_misalign = 0;
static uint32_t probed(const char* name, any_fn fn, const uint32_t* args, uint32_t words) {
  uint32_t popped = 99;
  const uint32_t misalign = (next_misalign++ % 4) * 4;
  const uint32_t result = kx_probe(fn, args, words, misalign, &popped);
  CHECK(popped == words * 4, "%s removed %u bytes of %u (stack %u bytes off)", name, popped, words * 4, misalign);
  return result;
}
#define PROBED(name, args, words) probed(#name, (any_fn)p_##name, args, words)

/* Argument words: a pointer or a small number takes one, a double two (low word first). */
static uint32_t* put_word(uint32_t* at, uint32_t value) {
  *at = value;
  return at + 1;
}
static uint32_t* put_double(uint32_t* at, double value) {
  memcpy(at, &value, sizeof value);
  return at + 2;
}
static uint32_t pointer_word(const void* p) { return (uint32_t)(uintptr_t)p; }

static void probe_library(const char* path) {
  uint32_t popped = 99;
  const uint32_t sum_args[3] = {1, 2, 40};
  CHECK(kx_probe((any_fn)cdecl_sum, sum_args, 3, 4, &popped) == 43 && popped == 0, "cdecl removed %u", popped);
  CHECK(kx_probe((any_fn)stdcall_sum, sum_args, 3, 4, &popped) == 43 && popped == 12, "stdcall removed %u", popped);

  uint32_t args[8];
  for (unsigned round = 0; round < 8; ++round) {
    uint32_t major = 0, minor = 0, patch = 0;
    put_word(put_word(put_word(args, pointer_word(&major)), pointer_word(&minor)), pointer_word(&patch));
    CHECK(PROBED(KX_GetLibVersion, args, 3) == 0, "KX_GetLibVersion");
    CHECK(major == KXLIB_VERSION_MAJOR && minor == KXLIB_VERSION_MINOR, "version %u.%u", major, minor);

    const double value = -7.25 + round;
    put_double(put_word(args, 0x1000), value);
    CHECK(PROBED(KX_SetMachinePara, args, 3) == 0, "KX_SetMachinePara");
    double stored = 0;
    put_word(put_word(args, 0x1000), pointer_word(&stored));
    CHECK((PROBED(KX_GetMachinePara, args, 2) & 0xFFFF) == 0 && stored == value, "parameter 0x1000 is %g", stored);

    /* uint16_t, two doubles, uint8_t: axis 9 is refused (1), nothing sent. */
    put_word(put_double(put_double(put_word(args, 9), 1.5), 2.5), 0);
    CHECK(PROBED(KX_AxisMove, args, 6) == 1, "KX_AxisMove");
    CHECK(PROBED(KX_Close, NULL, 0) == 0, "KX_Close");
  }

  /* The job of compose_typed, each call on a stack aligned differently. */
  put_word(args, pointer_word(path));
  CHECK(PROBED(KX_StrtWFile, args, 1) == 0, "KX_StrtWFile");
  CHECK(PROBED(KX_wStrtProcess, NULL, 0) == 0, "KX_wStrtProcess");
  put_double(put_word(args, 0), 100.0);
  CHECK(PROBED(KX_wPListVel, args, 3) == 0, "KX_wPListVel");
  put_word(put_double(put_double(args, 12.5), 40.0), 1);
  CHECK(PROBED(KX_ExwSetMinPower, args, 5) == 0, "KX_ExwSetMinPower");
  put_double(put_double(args, points[0][0]), points[0][1]);
  CHECK(PROBED(KX_wMoveTo, args, 4) == 0, "KX_wMoveTo");
  for (size_t i = 1; i < POINT_COUNT; ++i) {
    put_double(put_double(args, points[i][0]), points[i][1]);
    CHECK(PROBED(KX_wLineTo, args, 4) == 0, "KX_wLineTo %u", (unsigned)i);
  }
  CHECK(PROBED(KX_wSetFileEnd, NULL, 0) == 0, "KX_wSetFileEnd");
}
#endif

static int temp_file(char* path) {
  char folder[MAX_PATH];
  return GetTempPathA(sizeof folder, folder) && GetTempFileNameA(folder, "kxj", 0, path);
}

int main(void) {
  HMODULE library = LoadLibraryA("kxlib.dll");
  if (!library) {
    printf("kxlib.dll did not load (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  if (!bind_all(library)) return 1;
  char typed_path[MAX_PATH], probed_path[MAX_PATH];
  if (!temp_file(typed_path) || !temp_file(probed_path)) {
    printf("no temporary file\n");
    return 1;
  }

#if defined(__i386__)
  probe_library(probed_path);
  const uintptr_t sp_before = stack_pointer();
#endif

  /* Many calls through the typed pointers with arguments of every width. */
  uint8_t bytes[64], original[64];
  for (unsigned round = 0; round < 2000 && !failures; ++round) {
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
  }

  /* A job composed into a file with double arguments, read back through the record. */
  compose_typed(typed_path);
  CHECK(p_KX_UFile_Load(typed_path) == 0, "%s", typed_path);
  KX_JobDataItem item;
  size_t matched = 0;
  unsigned items = 0;
  for (uint16_t status = p_KX_UFile_GetFirstData(&item); status == 0 && items < 1000;
       status = p_KX_UFile_GetNextData(&item), ++items) {
    if (matched < POINT_COUNT && item.valueCount >= 2 && fabs(item.values[0] - points_read[matched][0]) < 1e-9 &&
        fabs(item.values[1] - points_read[matched][1]) < 1e-9)
      ++matched;
  }
  CHECK(matched == POINT_COUNT, "%u of %u points read back from %u items", (unsigned)matched,
        (unsigned)POINT_COUNT, items);
  p_KX_UFile_Release();

#if defined(__i386__)
  const uintptr_t sp_after = stack_pointer();
  CHECK(sp_after == sp_before, "the stack pointer moved by %ld bytes", (long)(sp_before - sp_after));
  static unsigned char typed[4096], probed_bytes[4096];
  const size_t typed_size = read_file(typed_path, typed, sizeof typed);
  const size_t probed_size = read_file(probed_path, probed_bytes, sizeof probed_bytes);
  CHECK(typed_size > 0 && typed_size == probed_size && memcmp(typed, probed_bytes, typed_size) == 0,
        "the probed job (%u bytes) differs from the typed one (%u bytes)", (unsigned)probed_size, (unsigned)typed_size);
#else
  (void)read_file;
#endif
  DeleteFileA(typed_path);
  DeleteFileA(probed_path);
  FreeLibrary(library);
  if (failures) return 1;
  printf("kxlib.dll: functions called by their plain names through the header's types\n");
  return 0;
}
