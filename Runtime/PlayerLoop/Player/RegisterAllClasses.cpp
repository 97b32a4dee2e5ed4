// The fixed list of every engine class and module, in the order start-up registers them.

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/LineRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/MeshRenderer.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/SparseTexture.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/MeshTexture/Texture3D.h"
#include "Runtime/MeshTexture/TrailRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Sprite.h"
#include "Runtime/Particles/SpriteRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/Halo.h"
#include "Runtime/Rendering/HaloLayer.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LensFlare.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightProbeGroup.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/OcclusionArea.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/Pipeline.h"
#include "Runtime/Rendering/Projector.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SceneSettings.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Rendering/WindZone.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/UICanvas/UIModule.h"
#include "Runtime/Terrain/TerrainModule.h"

void RegisterAllClassCallbacks()
{
    RegisterClassCallbacks_GameObject();
    RegisterClassCallbacks_Component();
    RegisterClassCallbacks_LevelGameManager();
    RegisterClassCallbacks_Transform();
    RegisterTimeManagerClass();
    RegisterClassCallbacks_GlobalGameManager();
    RegisterClassCallbacks_Behaviour();
    RegisterClassCallbacks_GameManager();
    RegisterClassCallbacks_ParticleAnimator();
    RegisterInputManagerClass();
    RegisterClassCallbacks_EllipsoidParticleEmitter();
    RegisterClassCallbacks_Pipeline();
    RegisterClassCallbacks_EditorExtension();
    RegisterClassCallbacks_Camera();
    RegisterClassCallbacks_Material();
    RegisterClassCallbacks_MeshRenderer();
    RegisterClassCallbacks_Renderer();
    RegisterClassCallbacks_ParticleRenderer();
    RegisterClassCallbacks_Texture();
    RegisterClassCallbacks_Texture2D();
    RegisterClassCallbacks_SceneSettings();
    RegisterClassCallbacks_GraphicsSettings();
    RegisterClassCallbacks_MeshFilter();
    RegisterClassCallbacks_OcclusionPortal();
    RegisterClassCallbacks_Mesh();
    RegisterClassCallbacks_Skybox();
    RegisterQualitySettingsClass();
    RegisterClassCallbacks_Shader();
    RegisterClassCallbacks_TextAsset();
    RegisterClassCallbacks_ComputeShader();
    RegisterClassCallbacks_WorldParticleCollider();
    RegisterClassCallbacks_TagManager();
    RegisterClassCallbacks_RenderTexture();
    RegisterClassCallbacks_MeshParticleEmitter();
    RegisterClassCallbacks_ParticleEmitter();
    RegisterClassCallbacks_Cubemap();
    AddClassCallbacks_GUILayer();
    RegisterClassCallbacks_ScriptMapper();
    RegisterClassCallbacks_TrailRenderer();
    RegisterClassCallbacks_DelayedCallManager();
    AddClassCallbacks_TextMesh();
    RegisterClassCallbacks_RenderSettings();
    RegisterClassCallbacks_Light();
    RegisterClassCallbacks_CGProgram();
    RegisterClassCallbacks_MonoBehaviour();
    RegisterClassCallbacks_MonoScript();
    RegisterClassCallbacks_MonoManager();
    RegisterClassCallbacks_Texture3D();
    RegisterClassCallbacks_Projector();
    RegisterClassCallbacks_LineRenderer();
    RegisterClassCallbacks_Flare();
    RegisterClassCallbacks_Halo();
    RegisterClassCallbacks_LensFlare();
    RegisterClassCallbacks_FlareLayer();
    RegisterClassCallbacks_HaloLayer();
    RegisterClassCallbacks_HaloManager();
    AddClassCallbacks_Font();
    RegisterPlayerSettingsClass();
    RegisterClassCallbacks_NamedObject();
    AddClassCallbacks_GUITexture();
    AddClassCallbacks_GUIText();
    AddClassCallbacks_GUIElement();
    RegisterClassCallbacks_SkinnedMeshRenderer();
    RegisterBuildSettingsClass();
    RegisterAssetBundleClass();
    RegisterResourceManagerClass();
    AddClassCallbacks_NetworkView();
    AddClassCallbacks_NetworkManager();
    RegisterPreloadDataClass();
    AddClassCallbacks_MasterServerInterface();
    RegisterClassCallbacks_LightmapSettings();
    RegisterClassCallbacks_SparseTexture();
    RegisterClassCallbacks_WindZone();
    AddClassCallbacks_SubstanceArchive();
    AddClassCallbacks_ProceduralMaterial();
    AddClassCallbacks_ProceduralTexture();
    RegisterClassCallbacks_OcclusionArea();
    RegisterClassCallbacks_LightProbes();
    RegisterClassCallbacks_ParticleSystem();
    RegisterClassCallbacks_ParticleSystemRenderer();
    RegisterClassCallbacks_LODGroup();
    RegisterClassCallbacks_SpriteRenderer();
    RegisterClassCallbacks_Sprite();
    RegisterClassCallbacks_LightProbeGroup();
    InitializeModules(nullptr);
}

void CollectEngineModules()
{
    AddNavMeshModule();
    AddAnimationModule();
    AddPhysicsModule();
    AddTerrainModule();
    AddPhysics2DModule();
    AddAudioModule();
    RegisterUIModule();
}
