Shader "Hidden/Internal-Halo" {
    // Adds each glow, the vertex colour times the falloff texture's alpha, over the picture.
    // "_HaloFalloff" is the render settings' global texture, so it is no property here. The discs face
    // the camera with their centres pulled toward it: they test depth, so what stands in front hides
    // them, but write none; fog fades the added glow to nothing. The coordinates go to the first set
    // by name: the whole-set binding would follow only textures present when the pass is first used,
    // and the global one may come later.
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            ZWrite Off Cull Off Lighting Off Fog { Color (0, 0, 0, 0) }
            Blend One One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord0 }
            SetTexture [_HaloFalloff] { combine primary * texture alpha, primary * texture }
        }
    }
    Fallback Off
}
