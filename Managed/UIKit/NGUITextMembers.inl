public:
    // The glyphs of the text's characters in the current font, size and style (none without a
    // font), valid until the next measure.
    static const GlyphTable& MeasureGlyphs(StringRef text);
    // The wrap of the current settings: the rectangle's width, and as many lines as its height
    // and maxLines allow.
    static bool Wrap(StringRef text, StringRef& finalText, WrapMode mode);
    // The same over advances measured already (the text's characters in table).
    static bool WrapMeasured(StringRef text, const GlyphTable& table, StringRef& finalText, WrapMode mode);
    // The height of a line of the current size.
    static int32_t LineHeight();
