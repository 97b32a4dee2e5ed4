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
    // reaching into the region; the margin notes what the region's test read.
    bool Draws(UIWidget* widget, float panelAlpha, bool clipped, const ClipRegion& clip, ClipMargin& margin);
    // Moves its transform to localPosition and its clip offset back by moved (in x and y), so the
    // region stays put on the screen while the content scrolls. No widget moves within its panel:
    // the next update reads none of them for it.
    void Scroll(ovrinengine::Vector3 localPosition, ovrinengine::Vector3 moved);
    // The widgets' pass of an update: each finds its panel, takes its changed geometry and, where
    // it moved within its panel, its new pose; its panel is marked for a rebuild, or its call noted
    // in moved where only that call needs writing again.
    static void ReadWidgets(Ref<corlib::List<Ref<UIDrawCall>>>& moved);
    // The panels' pass, in depth order: calls follow their moved panels, the moved calls are
    // written again, and each panel rebuilds, moves its region or keeps its calls, their queues
    // consecutive.
    static void UpdatePanels(Ref<corlib::List<Ref<UIDrawCall>>> moved);
    // Every widget was tested against the region of these edges; the margin is what they allow.
    void NoteClipTest(const ClipEdges& edges, const ClipMargin& margin);
    // Gives its draw calls queues from queue on, as they are.
    void Requeue(int32_t& queue);
    // Its draw calls destroyed.
    void ReleaseDrawCalls();
    // Something the next update must look at changed (a widget, a panel, the lists of either):
    // without it and without a transform moved anywhere, the update has nothing to do.
    static void NoteChange();
    // A font's glyphs moved (its texture rebuilt) and its labels were marked: during the widgets'
    // pass, that pass is run again before the panels draw.
    static void NoteGlyphsMoved();
    // Nothing moved or changed since the last widgets' pass but what moves no widget within its
    // panel (a panel's own scroll): each widget's pose and boxes and each panel's content bounds
    // are as that pass read them.
    static bool PlacementsCurrent();
    // The number of the last widgets' pass.
    static int64_t PlacementPass();
