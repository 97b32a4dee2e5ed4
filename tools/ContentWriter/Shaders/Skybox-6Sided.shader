Shader "Skybox/6 Sided" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
        _FrontTex ("Front (+Z)", 2D) = "white" {}
        _BackTex ("Back (-Z)", 2D) = "white" {}
        _LeftTex ("Left (+X)", 2D) = "white" {}
        _RightTex ("Right (-X)", 2D) = "white" {}
        _UpTex ("Up (+Y)", 2D) = "white" {}
        _DownTex ("Down (-Y)", 2D) = "white" {}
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
                    SetTexture 0 [_FrontTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _FrontTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_FrontTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_FrontTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _FrontTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_FrontTex, xlv_TEXCOORD0) * _Tint * 2.0;
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_BackTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _BackTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_BackTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_BackTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _BackTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_BackTex, xlv_TEXCOORD0) * _Tint * 2.0;
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_LeftTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _LeftTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_LeftTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_LeftTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _LeftTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_LeftTex, xlv_TEXCOORD0) * _Tint * 2.0;
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_RightTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _RightTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_RightTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_RightTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _RightTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_RightTex, xlv_TEXCOORD0) * _Tint * 2.0;
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_UpTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _UpTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_UpTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_UpTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _UpTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_UpTex, xlv_TEXCOORD0) * _Tint * 2.0;
      _glesFragData = c;
    }
    #endif
    "
                }
            }
        }
        Pass {
            ZWrite Off Cull Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_Tint]
                    SetTexture 0 [_DownTex] 2D 0
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _DownTex;
    varying highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      lowp vec4 c = texture2D(_DownTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
                    SetTexture 0 [_DownTex] 2D 0
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in highp vec4 _glesMultiTexCoord0;
    uniform highp mat4 glstate_matrix_mvp;
    out highp vec2 xlv_TEXCOORD0;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Tint;
    uniform sampler2D _DownTex;
    in highp vec2 xlv_TEXCOORD0;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = texture(_DownTex, xlv_TEXCOORD0) * _Tint * 2.0;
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
