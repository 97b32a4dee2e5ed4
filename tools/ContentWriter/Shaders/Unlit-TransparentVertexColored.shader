Shader "Unlit/Transparent Vertex Colored" {
    // A colour rectangle's four corners share its colour: ES 3 takes it from one vertex (flat)
    // rather than interpolating it, which the software rasteriser blends a full-screen dimming with
    // about a third faster; ES 2 has no flat inputs.
    // Blending is the material's: the kit's opaque rectangles turn it off (One Zero).
    Properties {
        _SrcBlend ("Source blend", Float) = 5
        _DstBlend ("Destination blend", Float) = 10
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Lighting Off
            Cull Off
            ZTest Always
            ZWrite Off
            Fog { Mode Off }
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Matrix 0 [glstate_matrix_mvp]
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute lowp vec4 _glesColor;
    uniform highp mat4 glstate_matrix_mvp;
    varying lowp vec4 xlv_COLOR;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
    }
    #endif
    #ifdef FRAGMENT
    varying lowp vec4 xlv_COLOR;
    void main ()
    {
      lowp vec4 c = xlv_COLOR;
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Matrix 0 [glstate_matrix_mvp]
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in lowp vec4 _glesColor;
    uniform highp mat4 glstate_matrix_mvp;
    flat out lowp vec4 xlv_COLOR;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
    }
    #endif
    #ifdef FRAGMENT
    flat in lowp vec4 xlv_COLOR;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = xlv_COLOR;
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
