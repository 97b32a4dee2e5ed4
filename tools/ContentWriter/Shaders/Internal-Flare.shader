Shader "Hidden/Internal-Flare" {
    // Adds the flare images, tinted by the vertex colour, over the picture. "_FlareTexture" is the
    // manager's global texture, so it is no property here. The manager already fades the colours by fog
    // and brightness, and its ray cast decides visibility, so the pass neither fogs nor tests depth.
    // The coordinates go to the first set by name: the whole-set binding would follow only textures
    // present when the pass is first used, and the manager sets its texture only as it draws.
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
            Blend One One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
            SetTexture [_FlareTexture] { combine texture * primary }
        }
    }
    Fallback Off
}
