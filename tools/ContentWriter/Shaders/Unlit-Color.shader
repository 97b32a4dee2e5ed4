Shader "Unlit/Color" {
    Properties {
        _Color ("Main Color", Color) = (1,1,1,1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 5 [_Color]
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    uniform highp mat4 glstate_matrix_mvp;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Color;
    void main ()
    {
      lowp vec4 c = _Color;
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 5 [_Color]
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    uniform highp mat4 glstate_matrix_mvp;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
    }
    #endif
    #ifdef FRAGMENT
    uniform lowp vec4 _Color;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = _Color;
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
