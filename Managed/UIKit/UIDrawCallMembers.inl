public:
    // A draw call for the panel, its game object at the root with the panel's layer.
    static Ref<UIDrawCall> Create(Ref<UIPanel> owner, int32_t index);
    // Draws the run with the material (its clip variant when clipped): the widgets' geometry
    // moved into the panel's space by each widget's pose, coloured and faded by alpha.
    void Set(Ref<ovrinengine::Material> material, bool clipped, const ovrinengine::Vector4& region,
             const ovrinengine::Vector2& softness);
    void Fill(ListOf<UIWidget> run, float panelAlpha);
    // Writes again only where its widgets' vertices are, from their poses, where they are the
    // widgets of its last fill with as many vertices (their colours and texture coordinates as that
    // fill wrote them); false, nothing written, where they are not.
    bool FillPositions();
    // Places its game object where the panel is.
    void FollowPanel();
    // Destroys the draw call and its game object at once.
    void Release();
