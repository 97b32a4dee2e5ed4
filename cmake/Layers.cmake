# The areas of the tree in layers, lowest first. An area includes headers of, and links, only
# areas listed before it; a lower area reaches a higher one at run time only through a hook it owns
# and the higher one installs. tools/layers/check_layers.py reads this list (one area a line,
# comments after #), and so does the build: a new area takes its place here.
set(OVRIN_LAYERS
    # Our layers in place of the platform's services
    Platform/System
    # The two-level segregated-fit kit the pooled heap carves its pools with
    Platform/TLSFKit
    Platform/Application
    Platform/Graphics
    Platform/Metal
    Platform/Input
    Platform/Social
    # The store's account package (a seam with a scriptable fake)
    Platform/Store
    # The keychain over the session's Secret Service (libsecret)
    Platform/Keychain
    Platform/Ads
    Platform/Web
    Platform/Network
    # The networking kit: our peer over ENet, its bit stream and addresses
    Platform/NetKit
    Platform/Video
    Platform/Camera
    Platform/Fonts
    # The procedural-texture kit: packages, linker, engine handles and generators of our own
    Platform/ProceduralKit
    Platform/PhysicsKit
    # The audio kit: our mixer over OpenAL Soft and the decoders
    Platform/AudioKit
    # The script runtime
    libtavrec
    # The class library's managed half: collections and the string builder
    Managed/ClassLibrary
    # The game protocol's message bodies and their wire format, on the class library only
    Game/Msg
    # The engine core: memory, threads, files, the log, math, objects and their transfers, game objects
    Runtime/ObjectModel
    # The game managers features read: time, input, delayed calls, build settings
    Runtime/GameManagers
    # Serialized files, the persistent manager, preloading, bundles, streams
    Runtime/AssetFiles
    # Pixels and the graphics device
    Runtime/Image
    Runtime/ShaderNames
    Runtime/GfxDevice
    # Meshes and textures, below the shaders and rendering that draw them
    Runtime/MeshTexture
    # Features
    Runtime/Shaders
    Runtime/Rendering
    # Animation reads the core (and the files' checksums for bone path hashes); the renderers register
    # their animated properties with it and take their bones from its skeletons
    Runtime/Animation
    Runtime/MeshRenderers
    # Sprites and their outlines, below the particles, the 2D physics and the UI that draw or trace them
    Runtime/Particles/Sprites
    Runtime/Text
    Runtime/IMGUI
    Runtime/Particles
    Runtime/Physics
    Runtime/Audio
    Runtime/NavMesh
    Runtime/Networking
    Runtime/Procedural
    Runtime/Terrain
    Runtime/UICanvas
    # Managed code and the scripting bridge
    Managed/Engine
    # The managed UI toolkit ("OvrinEngine.UI"): on the engine's managed API and the class library only
    Managed/UI
    Runtime/Mono
    Runtime/ScriptBindings
    # The UI kit the game's screens stand on: widgets, panels and their draw calls, atlases, labels
    Managed/UIKit
    # The tween kit game screens and effects move with, eased by the UI kit's curves
    Managed/TweenKit
    # The bone-animation kit battle characters play their clips with: bone trees, one atlas, clips
    Managed/BoneKit
    # The game: the network client, the game's data, login, battles and screens, folders of one area
    # that name each other freely (the kits' areas go below it)
    Game
    # The battle's developer aids (debug windows, test scenes' scripts), in developer builds only
    Game/Developer
    # The sample game's scripts (the sample level's network sign-in runs on the client)
    Game/Sample
    # The player: start-up, the frame loop, level loading, and the engine's composition
    Runtime/PlayerLoop
    # The engine's platform layer and the application shell
    Runtime/IOSPlatform
    # The script bindings over the player and the platform layer (application, screen, displays,
    # input and touches, the on-screen keyboard, the quality level): the shell links them
    Runtime/PlatformBindings
    Classes
)
