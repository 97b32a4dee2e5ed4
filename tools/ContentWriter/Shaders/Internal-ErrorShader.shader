Shader "Hidden/Internal-ErrorShader" {
    SubShader {
        Tags { "Queue" = "Overlay" "RenderType" = "Opaque" }
        LOD 100
        Pass {
            // Drawn in place of a shader that failed: solid magenta, over everything.
            Cull Off
            ZTest Always
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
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
    void main ()
    {
      lowp vec4 c = vec4(1.0, 0.0, 1.0, 1.0);
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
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
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = vec4(1.0, 0.0, 1.0, 1.0);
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
