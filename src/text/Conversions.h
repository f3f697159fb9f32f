// Number <-> text rules and the shared text operations. Their output reaches the screen
// and the data files, so every digit, rounding and exponent form is fixed. None of these fail.
// Texts are GBK bytes; positions count bytes from 1; characters follow LeadsTextCharacter (LeadBytes.h).
#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <string>
#include <vector>

std::string IntegerToText(int64_t value); // a Byte goes in as its unsigned value
std::string RealToText(double value);   // 13 significant digits
std::string FloatToText(float value);   // 6 significant digits
std::string ValueToText(const FieldValue& value);

// Full-width digits, signs, letters and spaces as their ASCII bytes; the first step of reading a number.
std::string FoldFullWidth(const std::string& text);
// The leading decimal number (exponent letter e or d); 0 without one, +-infinity beyond the double range.
double TextToNumber(const std::string& text);
int32_t TextToInteger(const std::string& text); // wraps around in 32 bits
// Truncation toward zero. RealToLong saturates beyond the 64-bit range (NaN gives 0);
// RealToInteger is the low 32 bits of RealToLong.
int32_t RealToInteger(double value);
int64_t RealToLong(double value);
double ValueToReal(const FieldValue& value);

std::string BytesToText(const std::string& bytes);
std::string TextToBytes(const std::string& text);
std::string TrimSpaces(const std::string& text);
std::vector<std::string> SplitText(const std::string& text, const std::string& separator);
int FindText(const std::string& text, const std::string& key, int start, bool ignoreCase);
std::string ReplaceText(const std::string& text, const std::string& oldText, const std::string& newText);
int TextLength(const std::string& text);
std::string TextLeft(const std::string& text, int count);
// The longest start of text of at most count bytes that ends on a character boundary.
std::string TextLeftWhole(const std::string& text, int count);
