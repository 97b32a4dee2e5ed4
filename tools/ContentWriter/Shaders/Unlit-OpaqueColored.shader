Shader "Unlit/Opaque Colored" {
    // The coloured textured quad without blending, for a widget that lets nothing through (an opaque
    // texture at full alpha in an unclipped panel at full alpha): the same pixels, without the
    // software rasteriser reading and mixing the ones under it. No soft-clip variant: a clipped
    // panel always blends.
    Properties {
        _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Lighting Off
            Cull Off
            ZTest Always
            ZWrite Off
            Fog { Mode Off }
            Blend Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute lowp vec4 _glesColor;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _MainTex_ST;
    varying lowp vec4 xlv_COLOR;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
      xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
    }
    #endif
    #ifdef FRAGMENT
    uniform sampler2D _MainTex;
    varying lowp vec4 xlv_COLOR;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = xlv_COLOR * texture2D(_MainTex, xlv_TEXCOORD0);
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in lowp vec4 _glesColor;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _MainTex_ST;
    out lowp vec4 xlv_COLOR;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
      xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
    }
    #endif
    #ifdef FRAGMENT
    uniform sampler2D _MainTex;
    in lowp vec4 xlv_COLOR;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = xlv_COLOR * texture(_MainTex, xlv_TEXCOORD0);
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
