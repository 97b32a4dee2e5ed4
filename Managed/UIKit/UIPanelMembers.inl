public:
    // Its alpha times that of the panels above it.
    float FinalAlpha();
    // Places its widgets' geometry in its space, batches them into draw calls and gives those
    // queues from queue on (which it advances).
    void Rebuild(int32_t& queue);
    // After a scroll: the calls take the moved region, and are rebuilt only when a widget came
    // into the region or left it wholly.
    void MoveClip(int32_t& queue);
    // Whether the widget is drawn: visible, with geometry and a material, and when clipped
    // reaching into the region.
    bool Draws(UIWidget* widget, float panelAlpha, bool clipped, const ClipRegion& clip);
    // Gives its draw calls queues from queue on, as they are.
    void Requeue(int32_t& queue);
    // Its draw calls destroyed.
    void ReleaseDrawCalls();
    // Something the next update must look at changed (a widget, a panel, the lists of either):
    // without it and without a transform moved anywhere, the update has nothing to do.
    static void NoteChange();
