Shader "Hidden/Internal-Flare" {
    // Adds the flare images, tinted by the vertex colour, over the picture. "_FlareTexture" is the
    // manager's global texture, so it is no property here. The manager already fades the colours by fog
    // and brightness, and its ray cast decides visibility, so the pass neither fogs nor tests depth.
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
            Blend One One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_FlareTexture] { combine texture * primary }
        }
    }
    Fallback Off
}
