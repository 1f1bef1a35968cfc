#!/usr/bin/python3
"""Builds the filter's sRGB display profile (ICC version 2.1) from the
published values of IEC 61966-2-1 and writes srgb_profile.cpp beside this
script: the profile compressed with zlib, as the PDF's ICC stream holds it.

The primaries and the D65 white point are adapted to the D50 connection
space with the Bradford transform; the tone curve is sampled at 1024 points
and shared by the three channels. Run: /usr/bin/python3 generate_srgb_profile.py
(an optional argument names another output file).
"""

import os
import struct
import sys
import zlib

# IEC 61966-2-1: chromaticities of the primaries and of the D65 white point.
PRIMARIES = {"r": (0.64, 0.33), "g": (0.30, 0.60), "b": (0.15, 0.06)}
D65 = (0.3127, 0.3290)
# The ICC connection-space white (D50) as the standard fixes it.
D50_XYZ = (0.9642, 1.0, 0.8249)
BRADFORD = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
CURVE_POINTS = 1024
DESCRIPTION = "sRGB IEC61966-2-1 noBPC"
COPYRIGHT = "No copyright, use freely"
VIEWING = "Reference Viewing Condition in IEC 61966-2-1"
DEVICE_MODEL = "IEC 61966-2-1 Default RGB Colour Space - sRGB"


def xyz_of(xy):
    x, y = xy
    return (x / y, 1.0, (1.0 - x - y) / y)


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def mat_inv(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [
        [(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
        [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
        [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det],
    ]


def s15f16(value):
    return struct.pack(">i", int(round(value * 65536.0)))


def xyz_type(xyz):
    return b"XYZ " + b"\0" * 4 + b"".join(s15f16(v) for v in xyz)


def text_description_type(text):
    ascii_text = text.encode("ascii") + b"\0"
    # ASCII part, then empty Unicode and ScriptCode parts (67 bytes of the
    # Macintosh name are always present).
    return (b"desc" + b"\0" * 4 + struct.pack(">I", len(ascii_text)) + ascii_text
            + struct.pack(">II", 0, 0) + struct.pack(">HB", 0, 0) + b"\0" * 67)


def text_type(text):
    return b"text" + b"\0" * 4 + text.encode("ascii") + b"\0"


def curve_type():
    values = []
    for i in range(CURVE_POINTS):
        v = i / (CURVE_POINTS - 1)
        linear = v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
        values.append(int(round(linear * 65535.0)))
    return b"curv" + b"\0" * 4 + struct.pack(">I", CURVE_POINTS) + struct.pack(">%dH" % CURVE_POINTS, *values)


def matrix_type(m):
    return b"sf32" + b"\0" * 4 + b"".join(s15f16(m[i][j]) for i in range(3) for j in range(3))


def adapted_primaries():
    """Columns of the RGB-to-XYZ matrix, adapted from D65 to D50."""
    columns = [xyz_of(PRIMARIES[c]) for c in "rgb"]
    white = xyz_of(D65)
    m = [[columns[j][i] for j in range(3)] for i in range(3)]
    scale = mat_vec(mat_inv(m), white)
    rgb_to_xyz = [[m[i][j] * scale[j] for j in range(3)] for i in range(3)]
    cone_src = mat_vec(BRADFORD, white)
    cone_dst = mat_vec(BRADFORD, D50_XYZ)
    diag = [[cone_dst[i] / cone_src[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    adapt = mat_mul(mat_inv(BRADFORD), mat_mul(diag, BRADFORD))
    adapted = mat_mul(adapt, rgb_to_xyz)
    return adapt, [[adapted[i][j] for i in range(3)] for j in range(3)]


def quantised_primaries(columns):
    """Fixed-point primaries whose sum is exactly the D50 white, so that
    device white maps to the connection-space white without error."""
    fixed = [[int(round(v * 65536.0)) for v in column] for column in columns]
    for i in range(3):
        target = int(round(D50_XYZ[i] * 65536.0))
        fixed[1][i] += target - sum(column[i] for column in fixed)  # green carries the rest
    return [[v / 65536.0 for v in column] for column in fixed]


def measurement_type():
    # Observer CIE 1931, no backing, unknown geometry, flare 0, illuminant D65.
    return b"meas" + b"\0" * 4 + struct.pack(">I", 1) + b"\0" * 12 + struct.pack(">III", 0, 0, 2)


def build_profile():
    adapt, columns = adapted_primaries()
    r, g, b = quantised_primaries(columns)
    curve = curve_type()
    tags = [
        (b"desc", text_description_type(DESCRIPTION)),
        (b"bXYZ", xyz_type(b)),
        (b"bTRC", curve),
        (b"dmdd", text_description_type(DEVICE_MODEL)),
        (b"gXYZ", xyz_type(g)),
        (b"gTRC", curve),
        (b"lumi", xyz_type((0.0, 80.0, 0.0))),
        (b"meas", measurement_type()),
        (b"bkpt", xyz_type((0.0, 0.0, 0.0))),
        (b"rXYZ", xyz_type(r)),
        (b"rTRC", curve),
        (b"tech", b"sig " + b"\0" * 4 + b"CRT "),
        (b"vued", text_description_type(VIEWING)),
        (b"wtpt", xyz_type(D50_XYZ)),
        (b"cprt", text_type(COPYRIGHT)),
        (b"chad", matrix_type(adapt)),
    ]
    table_size = 4 + 12 * len(tags)
    offset = 128 + table_size
    table = struct.pack(">I", len(tags))
    data = b""
    placed = {}
    for signature, body in tags:
        if body in placed:  # the three tone curves share one element
            table += signature + struct.pack(">II", *placed[body])
            continue
        while (offset + len(data)) % 4:
            data += b"\0"
        placed[body] = (offset + len(data), len(body))
        table += signature + struct.pack(">II", offset + len(data), len(body))
        data += body
    while len(data) % 4:
        data += b"\0"
    size = 128 + table_size + len(data)
    header = (struct.pack(">I", size) + b"\0" * 4            # size, no preferred CMM
              + struct.pack(">I", 0x02100000)                # version 2.1
              + b"mntr" + b"RGB " + b"XYZ "
              + struct.pack(">6H", 2024, 1, 1, 0, 0, 0)      # fixed date: reproducible bytes
              + b"acsp" + b"\0" * 4                          # no primary platform
              + struct.pack(">I", 0) + b"\0" * 8             # flags, manufacturer, model
              + b"\0" * 8                                    # attributes
              + struct.pack(">I", 1)                         # relative colorimetric
              + b"".join(s15f16(v) for v in D50_XYZ)
              + b"\0" * 4                                    # no creator
              + b"\0" * 44)                                  # (profile ID) and reserved
    assert len(header) == 128
    return header + table + data


def emit(profile, compressed):
    lines = []
    for i in range(0, len(compressed), 16):
        lines.append("    " + ", ".join("0x%02X" % byte for byte in compressed[i:i + 16]) + ",")
    return (
        "// Generated by generate_srgb_profile.py from the published sRGB values; do not edit.\n"
        "// An ICC version 2.1 display profile (%d bytes), compressed with zlib.\n"
        '#include "data/srgb_profile.h"\n\n'
        "namespace {\n\n"
        "constexpr uint8_t kCompressed[%d] = {\n%s\n};\n\n"
        "}  // namespace\n\n"
        "const uint8_t* SrgbProfileCompressed() { return kCompressed; }\n"
        "size_t SrgbProfileCompressedSize() { return sizeof kCompressed; }\n"
        "size_t SrgbProfileSize() { return %d; }\n" % (len(profile), len(compressed), "\n".join(lines), len(profile))
    )


def main():
    profile = build_profile()
    compressed = zlib.compress(profile, 9)
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "srgb_profile.cpp")
    with open(target, "w", encoding="ascii") as out:
        out.write(emit(profile, compressed))


if __name__ == "__main__":
    main()
