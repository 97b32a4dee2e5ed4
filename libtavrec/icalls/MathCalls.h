#pragma once
// System.Math's native functions: the C library's, with the few special cases the class library
// expects, and rounding of doubles.

#include <cstdint>

namespace tavrec::icalls::MathCalls
{
double Acos(double x);
double Asin(double x);
double Atan(double x);
double Atan2(double y, double x);
double Cos(double x);
double Cosh(double x);
double Exp(double x);
double Floor(double x);
double Log10(double x);
double Sin(double x);
double Sinh(double x);
double Sqrt(double x);
double Tan(double x);
double Tanh(double x);
// 0 gives -infinity, a negative x NaN.
double Log(double x);
// A NaN result stays NaN; a zero result is +0.
double Pow(double x, double y);
// Half to even.
double Round(double x);
// To digits places: halves to even on the scaled value, or away from zero; infinities unchanged.
double Round2(double x, int32_t digits, bool awayFromZero);
}
