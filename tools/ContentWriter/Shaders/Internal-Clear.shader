Shader "Hidden/Internal-Clear" {
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite Off Cull Off ColorMask 0 Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite Off Cull Off ColorMask RGBA Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite On Cull Off ColorMask 0 Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite On Cull Off ColorMask RGBA Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite Off Cull Off ColorMask 0 Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite Off Cull Off ColorMask RGBA Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite On Cull Off ColorMask 0 Fog { Mode Off }
        }
        Pass {
            BindChannels { Bind "vertex", vertex Bind "color", color }
            ZTest Always ZWrite On Cull Off ColorMask RGBA Fog { Mode Off }
        }
    }
    Fallback Off
}
