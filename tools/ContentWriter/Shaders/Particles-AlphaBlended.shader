Shader "Particles/Alpha Blended" {
    Properties {
        _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Lighting Off
            Cull Off
            ZWrite Off
            Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    Vector 5 [_TintColor]
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _MainTex_ST;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
    }
    #endif
    #ifdef FRAGMENT
    uniform sampler2D _MainTex;
    uniform lowp vec4 _TintColor;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = 2.0 * _TintColor * texture2D(_MainTex, xlv_TEXCOORD0);
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    Vector 5 [_TintColor]
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _MainTex_ST;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
    }
    #endif
    #ifdef FRAGMENT
    uniform sampler2D _MainTex;
    uniform lowp vec4 _TintColor;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = 2.0 * _TintColor * texture(_MainTex, xlv_TEXCOORD0);
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
    }
    Fallback Off
}
