"""Register values as the library hands them out: five 7-bit groups, most significant
first (the register functions' raw[5] buffers)."""

RAW_SIZE = 5
WIDE_SIZE = 10


def pack_value(value: int) -> bytes:
    """A 32-bit value (signed or unsigned) as five groups; the top group carries copies
    of the sign, as the controller expects."""
    if not -(1 << 31) <= value < (1 << 32):
        raise ValueError(f"register value {value} does not fit in 32 bits")
    signed = value - (1 << 32) if value >= (1 << 31) else value
    return bytes([(signed >> 28) & 0x7F, (signed >> 21) & 0x7F, (signed >> 14) & 0x7F,
                  (signed >> 7) & 0x7F, signed & 0x7F])


def unpack_value(raw: bytes, *, signed: bool = False) -> int:
    """Five groups back to 32 bits (the sign copies in the top group fall away)."""
    if len(raw) != RAW_SIZE:
        raise ValueError(f"a register value is {RAW_SIZE} bytes, not {len(raw)}")
    value = ((raw[0] << 28) + (raw[1] << 21) + (raw[2] << 14) + (raw[3] << 7) + raw[4]) & 0xFFFFFFFF
    if signed and value & 0x80000000:
        value -= 1 << 32
    return value
