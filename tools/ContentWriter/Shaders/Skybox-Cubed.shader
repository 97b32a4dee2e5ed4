Shader "Skybox/Cubemap" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
        _Tex ("Cubemap", Cube) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_Tex] CUBE 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec3 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform samplerCube _Tex;
    varying highp vec3 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = textureCube(_Tex, xlv_TEXCOORD0) * _Tint * 2.0;
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_Tex] CUBE 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec3 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform samplerCube _Tex;
    in highp vec3 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_Tex, xlv_TEXCOORD0) * _Tint * 2.0;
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
