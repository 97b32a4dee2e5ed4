public:
    // Sets a field the geometry depends on, marking the widget changed when the value differs.
    template <class T> void SetChanging(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        mBoxesKnown = false;
        MarkAsChanged();
    }
    // Its transform, taken again only after a rect transform replaced it.
    Ref<ovrinengine::Transform> CachedTransform()
    {
        if (!ovrinengine::Object::op_Implicit(mTrans))
            mTrans = get_transform();
        return mTrans;
    }
    // Where the geometry was last placed in its panel, to be read again from the pose.
    void SetLastPose(const ovrinengine::Matrix4x4& pose)
    {
        mLastPose = pose;
        mBoxesKnown = false;
    }
    // mGeometryBox and mRectBox, made from mLastPose where not known.
    void KnowBoxes();
    // The geometry emptied, for OnFill to add quads to.
    void ClearGeometry();
    // Room for so many quads more, taken at once by a fill that knows how many it adds (a label's
    // glyphs), where adding them one by one would grow the geometry arrays again and again.
    void ReserveQuads(int32_t quads);
    // A quad of the widget's space with its texture rectangle, in colour.
    void AddQuad(const KitQuad& quad, const ovrinengine::Color& colour);
    // The geometry arrays of the capacity in vertices, what they held copied over.
    void GrowGeometry(int32_t capacity);
    // Fills the geometry again when something changed; true when it did.
    bool UpdateGeometry();
    // What the batching keys the widget's draw call by: its material's instance ID, 0 for none.
    int32_t MaterialKey();
    // Moves it to the panel's list (null: in none), forgetting the call it was drawn in.
    void AttachTo(Ref<UIPanel> owner);
