public:
    // Its alpha times that of the panels above it.
    float FinalAlpha();
    // Places its widgets' geometry in its space, batches them into draw calls and gives those
    // queues from queue on (which it advances).
    void Rebuild(int32_t& queue);
    // Gives its draw calls queues from queue on, as they are.
    void Requeue(int32_t& queue);
    // Its draw calls destroyed.
    void ReleaseDrawCalls();
    // Something the next update must look at changed (a widget, a panel, the lists of either):
    // without it and without a transform moved anywhere, the update has nothing to do.
    static void NoteChange();
