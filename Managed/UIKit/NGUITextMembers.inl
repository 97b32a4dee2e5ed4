public:
    // The advances of the text's characters in the current font, size and style (none without a font).
    static void MeasureGlyphs(StringRef text, GlyphWidthTable& table);
    // The wrap of the current settings: the rectangle's width, and as many lines as its height
    // and maxLines allow.
    static bool Wrap(StringRef text, StringRef& finalText, WrapMode mode);
    // The same over advances measured already (the text's characters in table).
    static bool WrapMeasured(StringRef text, const GlyphWidthTable& table, StringRef& finalText, WrapMode mode);
    // The height of a line of the current size.
    static int32_t LineHeight();
