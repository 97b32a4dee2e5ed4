// StringBuilder's C++-only members (Text.tav), inside its generated struct: appends that managed
// code reaches through Append(string) and ToString.
StringBuilder* Append(const char16_t* units, int32_t count);
StringBuilder* Append(char16_t unit);
StringBuilder* Append(int32_t value);
StringBuilder* Append(int64_t value);
StringBuilder* Append(float value);
StringBuilder* Append(double value);
int32_t Length() const { return _length; }

private:
void Reserve(int32_t count);
