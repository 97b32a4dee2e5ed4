#!/usr/bin/env python3
"""Writes tests/TavrecOS/DecimalCases.inc: System.Decimal operations on a table of operands with the
results Python's decimal module gives under the same rules (96-bit magnitude, at most 28 places,
rounding half away from zero once from the exact value).

    python3 tools/tavrec/make_decimal_cases.py > tests/TavrecOS/DecimalCases.inc
"""

import decimal
import struct
from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN, ROUND_DOWN, ROUND_FLOOR

MAX_MAGNITUDE = 2**96
MAX_SCALE = 28
EXACT = decimal.Context(prec=400, rounding=ROUND_HALF_EVEN, Emin=-999999, Emax=999999, traps=[])
decimal.setcontext(EXACT)  # every operation exact, including abs and negation

OPERANDS = [
    "0", "-0", "1", "-1", "3", "-7", "0.1", "0.02", "1.0", "1.00", "2.5", "-2.5", "0.5", "100",
    "0.3333333333333333333333333333", "0.0000000000000000000000000001", "123456789.987654321",
    "12345678901234567890.123456789", "9999999999999999999999999999", "79228162514264337593543950335",
    "-79228162514264337593543950335", "7922816251426433759354395033.5", "4294967296", "18446744073709551616",
    "0.9999999999999999999999999999", "1.0000000000000000000000000001",
]

UNARY_OPERANDS = OPERANDS + [
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
    "18446744073709551615", "18446744073709551615.5", "0.4999999999", "-0.5", "-1.5", "1.5", "-0.4",
    "3.14159265358979323846264338", "0.1000000000000000055511151231",
]

SET_EXPONENTS = [-30, -29, -1, 0, 1, 5, 28, 29, 40]

# (digits, position, sign) for string2decimal.
DIGIT_STRINGS = [
    ("12345", 3, 0), ("12345", 0, 1), ("000123", 3, 0), ("0", 1, 0),
    ("123456789012345678901234567825", 1, 0), ("123456789012345678901234567835", 1, 0),
    ("123456789012345678901234567826", 1, 0), ("1234567890123456789012345678250001", 1, 0),
    ("99999999999999999999999999999", 29, 0), ("79228162514264337593543950335", 29, 1),
    ("79228162514264337593543950336", 29, 0), ("1", 31, 0), ("1", 2, 0),
    ("1", -27, 0), ("1", -28, 0), ("15", -27, 0), ("25", -27, 0),
    ("99999999999999999999999999999", 0, 0),
]


def parse(text):
    return EXACT.create_decimal(text)


def scale_of(value):
    return max(0, -value.as_tuple().exponent)


def text_of(sign, coefficient, scale):
    digits = str(coefficient).rjust(scale + 1, "0")
    body = digits if scale == 0 else digits[:-scale] + "." + digits[-scale:]
    return ("-" if sign and coefficient != 0 else "") + body


def fit(value, start_scale):
    """The largest scale <= start_scale at which the rounded magnitude fits in 96 bits."""
    negative = value.is_signed()
    for scale in range(min(start_scale, MAX_SCALE), -1, -1):
        quantum = Decimal(1).scaleb(-scale)
        rounded = abs(value).quantize(quantum, rounding=ROUND_HALF_UP, context=EXACT)
        coefficient = int(rounded.scaleb(scale, context=EXACT))
        if coefficient < MAX_MAGNITUDE:
            return 0, text_of(negative, coefficient, scale)
    return 2, ""


def add(a, b):
    return fit(EXACT.add(a, b), max(scale_of(a), scale_of(b)))


def multiply(a, b):
    return fit(EXACT.multiply(a, b), scale_of(a) + scale_of(b))


def divide(a, b):
    if b.is_zero():
        return 5, ""
    if abs(a) == abs(b):
        return 0, "-1" if a.is_signed() != b.is_signed() and not a.is_zero() else "1"
    if a.is_zero():
        return 0, "unchanged"
    EXACT.clear_flags()
    quotient = EXACT.divide(a, b)
    ideal = max(0, scale_of(a) - scale_of(b))
    if not EXACT.flags[decimal.Inexact]:
        for scale in range(ideal, MAX_SCALE + 1):
            scaled = quotient.scaleb(scale, context=EXACT)
            if scaled == scaled.to_integral_value():
                return fit(quotient, scale)
    return fit(quotient, MAX_SCALE)


def integer_divide(a, b):
    if b.is_zero():
        return 5, ""
    if a.is_zero():
        return 0, "unchanged"
    quotient = EXACT.divide(a, b).to_integral_value(rounding=ROUND_DOWN)
    magnitude = int(abs(quotient))
    if magnitude >= MAX_MAGNITUDE:
        return 2, ""
    return 0, text_of(a.is_signed(), magnitude, 0)


def compare(a, b):
    return 0, str((a > b) - (a < b))


def rounded_integer(a):
    return int(a.to_integral_value(rounding=ROUND_HALF_UP))


def to_int64(a):
    value = rounded_integer(a)
    return (0, str(value)) if -2**63 <= value < 2**63 and abs(value) < MAX_MAGNITUDE else (2, "")


def to_uint64(a):
    value = rounded_integer(a)
    return (0, str(value)) if 0 <= value < 2**64 else (2, "")


def to_double_bits(a):
    # Zero of either sign is +0.0 in the managed contract.
    value = 0.0 if a.is_zero() else float(a)
    return 0, str(struct.unpack("<Q", struct.pack("<d", value))[0])


def truncate(a, floor):
    rounding = ROUND_FLOOR if floor else ROUND_DOWN
    return 0, text_of(a.is_signed(), int(abs(a.to_integral_value(rounding=rounding))), 0)


def set_exponent(a, k):
    scale = scale_of(a) - k
    coefficient = int(abs(a).scaleb(scale_of(a), context=EXACT))
    if 0 <= scale <= MAX_SCALE:
        return 0, text_of(a.is_signed(), coefficient, scale)
    if scale < 0:
        coefficient *= 10 ** -scale
        return (0, text_of(a.is_signed(), coefficient, 0)) if coefficient < MAX_MAGNITUDE else (2, "")
    return fit(EXACT.copy_sign(Decimal(coefficient).scaleb(-scale, context=EXACT), a), MAX_SCALE)


def from_digits(digits, position, sign):
    first = next((i for i, d in enumerate(digits) if d != "0"), -1)
    kept = first + 29 if first >= 0 and len(digits) - first > 29 else len(digits)
    if position > kept + 1:
        return 2, ""
    coefficient = int(digits[:kept])
    if kept < len(digits):
        dropped = Decimal("0." + digits[kept:])
        half = Decimal("0.5")
        if dropped > half or (dropped == half and coefficient % 2 == 1):
            coefficient += 1
    if coefficient == 0:
        return 0, "0"
    scale = kept - position
    if scale < 0:
        coefficient *= 10
        scale = 0
    value = Decimal(coefficient).scaleb(-scale, context=EXACT)
    return fit(-value if sign else value, scale)


def quote(text):
    return '"' + text + '"'


def main():
    print("// Generated by tools/tavrec/make_decimal_cases.py from Python's decimal module; regenerate with")
    print("//     python3 tools/tavrec/make_decimal_cases.py > tests/TavrecOS/DecimalCases.inc")
    print("// {operation, a, b or argument, status, result}")
    binary = [("add", add), ("multiply", multiply), ("divide", divide), ("intdivide", integer_divide),
              ("compare", compare)]
    for name, operation in binary:
        for a_text in OPERANDS:
            for b_text in OPERANDS:
                status, result = operation(parse(a_text), parse(b_text))
                print("{%s, %s, %s, %d, %s}," % (quote(name), quote(a_text), quote(b_text), status, quote(result)))
    unary = [("int64", to_int64), ("uint64", to_uint64), ("double", to_double_bits),
             ("truncate", lambda a: truncate(a, False)), ("floor", lambda a: truncate(a, True))]
    for name, operation in unary:
        for a_text in UNARY_OPERANDS:
            status, result = operation(parse(a_text))
            print("{%s, %s, %s, %d, %s}," % (quote(name), quote(a_text), quote(""), status, quote(result)))
    for a_text in UNARY_OPERANDS:
        for k in SET_EXPONENTS:
            status, result = set_exponent(parse(a_text), k)
            print("{%s, %s, %s, %d, %s}," % (quote("setexponent"), quote(a_text), quote(str(k)), status, quote(result)))
    for digits, position, sign in DIGIT_STRINGS:
        status, result = from_digits(digits, position, sign)
        argument = "%d,%d" % (position, sign)
        print("{%s, %s, %s, %d, %s}," % (quote("fromdigits"), quote(digits), quote(argument), status, quote(result)))


if __name__ == "__main__":
    main()
