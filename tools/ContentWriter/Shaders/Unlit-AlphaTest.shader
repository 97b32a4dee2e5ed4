Shader "Unlit/Transparent Cutout" {
    Properties {
        _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
        LOD 100
        Pass {
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    Float 6 [_Cutoff]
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
    uniform lowp float _Cutoff;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
      if (c.a < _Cutoff) discard;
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
                    Float 6 [_Cutoff]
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
    uniform lowp float _Cutoff;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
      if (c.a < _Cutoff) discard;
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
