/* The records that cross the interface, pinned: each size and field offset is the same
 * on 64-bit Linux, 64-bit and 32-bit Windows, for C and C++ hosts, so a host built for
 * any of them reads the bytes the library writes. The build stops on a difference.
 * scripts/check_record_layout.py holds this list against the header: every record and
 * field pinned, each at the offset the .NET binding declares. */
#include <stddef.h>

#include "kxlib.h"

#ifdef __cplusplus
#  define KX_PIN(condition, what) static_assert(condition, what)
#  define KX_ALIGNOF(type) alignof(type)
#else
#  define KX_PIN(condition, what) _Static_assert(condition, what)
#  define KX_ALIGNOF(type) _Alignof(type)
#endif

#define KX_RECORD(record, size, align)                     \
  KX_PIN(sizeof(record) == (size), #record " size");      \
  KX_PIN(KX_ALIGNOF(record) == (align), #record " alignment")
#define KX_FIELD(record, field, offset, size)                           \
  KX_PIN(offsetof(record, field) == (offset), #record "." #field " offset"); \
  KX_PIN(sizeof(((record*)0)->field) == (size), #record "." #field " size")

KX_RECORD(MachineStatus, 24, 4);
KX_FIELD(MachineStatus, moving, 0, 4);
KX_FIELD(MachineStatus, bit1, 4, 4);
KX_FIELD(MachineStatus, bit2, 8, 4);
KX_FIELD(MachineStatus, bit9, 12, 4);
KX_FIELD(MachineStatus, bit10, 16, 4);
KX_FIELD(MachineStatus, bit15, 20, 4);

KX_RECORD(RunInfo, 32, 8);
KX_FIELD(RunInfo, position, 0, 24);
KX_FIELD(RunInfo, flag, 24, 8);

KX_RECORD(KX_JobDataItem, 40, 8);
KX_FIELD(KX_JobDataItem, kind, 0, 2);
KX_FIELD(KX_JobDataItem, valueCount, 2, 2);
KX_FIELD(KX_JobDataItem, unused, 4, 4);
KX_FIELD(KX_JobDataItem, values, 8, 32);
