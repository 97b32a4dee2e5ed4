public:
    // Sets the kit's text settings from the label (font, size, rectangle, line limit).
    void ApplyTextSettings();
    // The font's rebuilt notice reaches the labels, installed once per font.
    void WatchFont();
