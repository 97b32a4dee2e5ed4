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
    // What its mesh holds is its widgets' geometry, as its last fill wrote it, and nothing of it
    // was filled again since.
    bool HoldsItsWidgetsGeometry();
    // Where every widget of it moved in the panel by one and the same translation since its last
    // write, and its panel does not clip: that translation becomes its offset, true, nothing
    // written (its object is placed by the caller); false, nothing changed, otherwise.
    bool FollowMove();
    // Places its game object where the panel is, moved by its offset.
    void FollowPanel();
    // Its vertices were written where its widgets are now: no offset, drawn at the panel's place.
    void DropOffset();
    // Destroys the draw call and its game object at once.
    void Release();
