#!/usr/bin/env python3
"""Writes the hand-made seed inputs of each fuzz target into corpus/<target>/seed-*.

Well-formed conversations and files, so the fuzzer starts past the checksums. Inputs that once crashed or hung a
target are kept beside them as crash-* / hang-*. Run from anywhere: python3 tests/fuzz/make_seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(bytes(data))


def reader_reply(status, data):
    frame = [0x02, 0x00, status, len(data)] + list(data) + [0x03]
    return frame + [sum(frame) & 0xFF, 0x0D]


def reader_frame(letter, data):
    return reader_reply(letter, data)


def boot_sum(data):
    return (-sum(data)) & 0xFF


def boot_reply(code, data):
    frame = [code, len(data)] + list(data)
    return frame + [boot_sum(frame)]


def wire(*replies, timing=0):
    """Replies in the wire rig's format: low length byte, timing byte (length x 256 in bits 6-7), bytes."""
    out = []
    for r in replies:
        out += [len(r) & 0xFF, timing | ((len(r) >> 8) << 6)] + list(r)
    return out


def intel_record(address, rtype, data):
    body = [len(data), address >> 8, address & 0xFF, rtype] + list(data)
    body.append((-sum(body)) & 0xFF)
    return ":" + "".join("%02X" % b for b in body)


def s_record(kind, address, data):
    width = {"S2": 3, "S3": 4}[kind]
    addr = list(address.to_bytes(width, "big"))
    body = [len(addr) + len(data) + 1] + addr + list(data)
    body.append(0xFF - (sum(body) & 0xFF))
    return kind + "".join("%02X" % b for b in body)


# Map choice byte: CPU kind = b % 3, ROM size index = (b >> 2) % 19; 11 is 256K.
MAP_256K = 11 << 2

# --- Intel HEX -----------------------------------------------------------------------------------------
lines = [intel_record(0, 0x04, [0xFF, 0xFC]), intel_record(0x0000, 0x00, range(16)),
         intel_record(0xBFF0, 0x00, b"VK6ROMV1.02.000\0"), intel_record(0, 0x02, [0x10, 0x00]),
         intel_record(0, 0x01, [])]
write("intel_hex", "records", [MAP_256K] + list("\r\n".join(lines).encode() + b"\r\n"))
write("intel_hex", "out-of-range", [MAP_256K] + list((intel_record(0, 0x04, [0x00, 0x01]) + "\n" +
                                                      intel_record(0, 0x00, [1, 2])).encode()))
write("intel_hex", "ignored-window-and-bad-sum", [0] + list(
    (intel_record(0, 0x04, [0x00, 0x0F]) + "\n" + intel_record(0xFF00, 0x00, [1]) + "\n:0100000001FF\n").encode()))
write("intel_hex", "cut", [MAP_256K] + list(("\r\n".join(lines[:2]) + "\r\n" + lines[2][:21]).encode()))
write("intel_hex", "utf16-bom",
      [MAP_256K] + list(b"\xff\xfe" + (intel_record(0, 0x00, [7]) + "\n").encode("utf-16-le")))

# --- Motorola ------------------------------------------------------------------------------------------
mot = [s_record("S3", 0xFFFC0000, range(32)), s_record("S2", 0xFC0100, [0xAA] * 8),
       s_record("S3", 0xFFFFBFF0, b"VK6ROMV1.02.000\0"), "S5030003F9", "S9030000FC"]
write("motorola", "records", [MAP_256K] + list("\n".join(mot).encode()))
# Cut short: at a line break (no end record), and inside a record.
write("motorola", "cut", [MAP_256K] + list(("\n".join(mot[:2]) + "\n" + mot[2][:20]).encode()))
write("motorola", "bad-sum-then-range", [MAP_256K | 0x80] + list(
    ("S30900FFFC00000102FF\r\n" + s_record("S3", 0x00001000, [1])).encode()))
write("motorola", "short-lines", [2] + list(b"S3\nS2\nS305FFFC\nS1030000FC\n"))

# --- HexFieldValue: position (4 bytes), length (4 bytes), line -------------------------------------------
write("hex_field", "plain", [0, 0, 0, 2, 0, 0, 0, 2] + list(b":10000000"))
write("hex_field", "negative", [0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 6] + list(b"abcdefgh"))
write("hex_field", "past-end", [0, 0, 0, 7, 0, 0, 0, 8] + list(b"12345678"))

# --- reader replies: command, a, b, c, then the replies --------------------------------------------------
def reader(command, a, b, c, *replies, timing=0):
    return [command, a, b, c] + wire(*replies, timing=timing)


write("reader_replies", "eeprom-read", reader(0, 0, 1, 3, reader_reply(0x30, [0x70, 1, 3, 1, 2, 3, 4, 5, 6])))
write("reader_replies", "eeprom-read-255", reader(0, 255, 0, 2, reader_reply(0x30, [0x83, 255, 0, 2, 9, 8, 7, 6])))
write("reader_replies", "pass-through", reader(1, 2, 1, 6, reader_reply(0x30, [0x84, 0, 1]), timing=0x21))
write("reader_replies", "rom-version", reader(2, 1, 0, 0, reader_reply(0x30, [0x90] + list(b"V1.02.000"))))
write("reader_replies", "model", reader(3, 0, 1, 0, reader_reply(0x30, [0x93] + list(b"M517H9   "))))
write("reader_replies", "check-module", reader(4, 1, 0, 0, reader_reply(0x30, [0x93] + list(b"M517H7   "))))
write("reader_replies", "mode-set", reader(5, 1, 0, 0, reader_reply(0x30, [0x10, 0, 0, 0]), timing=0x12))
write("reader_replies", "program-mode", reader(6, 0, 0, 0, reader_reply(0x34, [0x9B])))
write("reader_replies", "probe", reader(7, 0, 0, 0, reader_reply(0x30, [0x00, 0, 0, 8]),
                                        reader_reply(0x30, [0x90] + list(b"V1.01.000"))))
write("reader_replies", "tx-on", reader(8, 1, 0, 0, reader_reply(0x30, [0x9E, 1])))
write("reader_replies", "eeprom-init", reader(9, 0, 1, 0, reader_reply(0x30, [0x71])))
write("reader_replies", "eeprom-write", reader(10, 0, 1, 2, reader_reply(0x30, [0x83, 0])))
write("reader_replies", "ack-late", reader(11, 8, 0, 0, reader_reply(0x30, [0x71]), timing=0x0F))

# --- boot replies: command, a, then the replies -------------------------------------------------------
def boot(command, a, *replies, timing=0):
    return [command, a] + wire(*replies, timing=timing)


write("boot_replies", "ack", boot(0, 0x06, [0x06]))
write("boot_replies", "ack-error", boot(0, 0x06, [0x90, 0x11]))
write("boot_replies", "inquiry", boot(1, 0x30, boot_reply(0x30, [1, 10] + list(b"8a02RX231 "))))
write("boot_replies", "inquiry-small-buffer", boot(1, 0xB5, boot_reply(0xB5, [1, 0xFF, 0xFC, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF])))
long_data = [0x52, 0, 0, 1, 0] + [0x5A] * 256
write("boot_replies", "long", boot(2, 0x52, long_data + [boot_sum(long_data)], timing=0x30))
write("boot_replies", "lock-status", boot(3, 0x40, [0x40]))
write("boot_replies", "lock-error", boot(3, 0x40, [0xF1, 0x2A]))
# Menu items: index into the menu table (a), each command answered in turn.
for index, reply in [(1, boot_reply(0x30, [1, 10] + list(b"8a02RX231 "))),
                     (3, boot_reply(0x31, [1, 0])),
                     (5, boot_reply(0x32, [2, 2, 1, 2, 2, 4, 8])),
                     (6, boot_reply(0x33, [1, 0x00, 0x32, 0x13, 0x88])),
                     (8, boot_reply(0x34, [0])),
                     (9, boot_reply(0x35, [1, 0xFF, 0xFC, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF])),
                     (10, boot_reply(0x2A, [0x21])),
                     (11, boot_reply(0x3B, [1, 0x00, 0x10, 0, 0, 0x00, 0x10, 0x1F, 0xFF])),
                     (12, boot_reply(0x36, [2, 0xFF, 0xFC, 0, 0, 0xFF, 0xFC, 0x07, 0xFF])),
                     (13, boot_reply(0x37, [0x01, 0x00])),
                     (15, boot_reply(0x5F, [0x3F, 0x00])),
                     (24, boot_reply(0x5A, [0, 0, 0x12, 0x34])),
                     (25, boot_reply(0x5B, [0, 0, 0x12, 0x34])),
                     (26, boot_reply(0x5C, [0, 0, 0, 0]))]:
    write("boot_replies", "menu-%02d" % index, boot(4, index, reply))
write("boot_replies", "menu-lock-status", boot(4, 27, [0x40]))
write("boot_replies", "menu-bitrate", boot(4, 0, [0x00], [0xE6]))
write("boot_replies", "menu-check", boot(5, 32, [0x00], [0xE6], boot_reply(0x30, [1, 10] + list(b"8a02RX231 ")), [0x46]))
write("boot_replies", "menu-memory-read", boot(4, 21, long_data + [boot_sum(long_data)]))
for i, reply in enumerate([boot_reply(0x30, [2, 10] + list(b"8a02RX231 ")), boot_reply(0x35, [3, 1, 2, 3]),
                           boot_reply(0x33, [1, 0x00, 0x32])]):
    write("boot_replies", "decoder-%d" % i, [0xF0, [0, 3, 2][i]] + reply)

# --- the simulator's frame parsers: setup byte, then bytes (FD escapes a control) ----------------------------
def escape(data):
    out = []
    for b in data:
        out += [0xFD, 0xFD] if b == 0xFD else [b]
    return out


PAUSE_200MS = [0xFD, (10 << 2) | 0]
TAKE = [0xFD, 3]
rom = reader_frame(0x4F, [0x90, 0x00])
model = reader_frame(0x4F, [0x93])
mode = reader_frame(0x4E, [0x9B] + list(b"123456789"))
eeprom = reader_frame(0x4F, [0x70, 1, 4])
write("sim_device", "reader", [0] + escape(rom) + TAKE + escape(model) + TAKE + escape(eeprom) + TAKE
      + escape(rom[:5]) + PAUSE_200MS + escape(rom))
write("sim_device", "reader-write", [0] + escape(reader_frame(0x4E, [0x83, 255, 1, 1, 0x34, 0x12])) + TAKE
      + escape(reader_frame(0x4E, [0x71, 1])) + TAKE + escape(reader_frame(0x4E, [0x9E, 1])))
boot_conv = [0x00, 0x55] + TAKE
boot_conv += escape([0x10, 4] + list(b"8a02") + [boot_sum([0x10, 4] + list(b"8a02"))]) + TAKE
boot_conv += escape([0x11, 1, 0, boot_sum([0x11, 1, 0])]) + TAKE
for inquiry in [0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x4F]:
    boot_conv += [inquiry] + TAKE
nbr = [0x3F, 7, 0x01, 0xE0, 0x05, 0xDC, 2, 1, 1]
boot_conv += escape(nbr + [boot_sum(nbr)]) + TAKE + [0x06] + TAKE
boot_conv += [0x40] + TAKE + [0x43] + TAKE + [0x48] + TAKE
erase = [0x59, 4, 0xFF, 0xFC, 0x00, 0x00]
boot_conv += escape(erase + [boot_sum(erase)]) + TAKE
page = [0x50, 0xFF, 0xFC, 0x00, 0x00] + [0x11] * 256
boot_conv += escape(page + [boot_sum(page)]) + TAKE + [0x4D, 0x4B, 0x9F] + TAKE
memread = [0x52, 9, 0x01, 0xFF, 0xFC, 0x00, 0x00, 0, 0, 0, 16]
boot_conv += escape(memread + [boot_sum(memread)]) + TAKE + [0x9D] + TAKE
write("sim_device", "boot", [1] + boot_conv)
write("sim_device", "boot-rx630-id", [0x1B] + boot_conv)
write("sim_device", "program-mode", [0x20] + escape(mode) + PAUSE_200MS + [0xFD, 1] + boot_conv)
