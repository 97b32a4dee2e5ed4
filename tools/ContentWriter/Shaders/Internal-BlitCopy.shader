Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    // Copies "_MainTex" onto the full-target quad as it is: no depth test or write, no blending.
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            SetTexture [_MainTex] { combine texture }
        }
    }
    Fallback Off
}
