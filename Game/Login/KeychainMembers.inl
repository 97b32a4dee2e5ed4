public:
    // The store behind Load, Save and Delete; a platform layer or a test installs its own.
    struct Store
    {
        bool (*load)(const std::string& item, std::string& secret);
        void (*save)(const std::string& item, const std::string& secret);
        void (*remove)(const std::string& item);
    };
    static void SetStore(const Store& store);
