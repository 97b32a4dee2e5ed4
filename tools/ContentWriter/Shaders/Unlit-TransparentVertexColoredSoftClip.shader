Shader "Unlit/Transparent Vertex Colored (SoftClip)" {
    // A colour rectangle's four corners share its colour: ES 3 takes it from one vertex (flat)
    // rather than interpolating it, which the software rasteriser blends a full-screen dimming with
    // about a third faster; ES 2 has no flat inputs.
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Lighting Off
            Cull Off
            ZTest Always
            ZWrite Off
            Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 5 [_ClipRange0]
                    Vector 6 [_ClipArgs0]
                    "!!GLES
    #ifdef VERTEX
    attribute highp vec4 _glesVertex;
    attribute lowp vec4 _glesColor;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _ClipRange0;
    uniform highp vec4 _ClipArgs0;
    varying lowp vec4 xlv_COLOR;
    varying highp vec2 xlv_TEXCOORD1;
    varying highp vec2 xlv_TEXCOORD2;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
      xlv_TEXCOORD1 = ((_glesVertex.xy * _ClipRange0.zw) + _ClipRange0.xy);
      xlv_TEXCOORD2 = _ClipArgs0.xy;
    }
    #endif
    #ifdef FRAGMENT
    varying lowp vec4 xlv_COLOR;
    varying highp vec2 xlv_TEXCOORD1;
    varying highp vec2 xlv_TEXCOORD2;
    void main ()
    {
      lowp vec4 c = xlv_COLOR;
      highp vec2 factor = ((vec2(1.0, 1.0) - abs(xlv_TEXCOORD1)) * xlv_TEXCOORD2);
      c.w = (c.w * clamp(min(factor.x, factor.y), 0.0, 1.0));
      gl_FragData[0] = c;
    }
    #endif
    "
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 5 [_ClipRange0]
                    Vector 6 [_ClipArgs0]
                    "!!GLES3#version 300 es
    #ifdef VERTEX
    in highp vec4 _glesVertex;
    in lowp vec4 _glesColor;
    uniform highp mat4 glstate_matrix_mvp;
    uniform highp vec4 _ClipRange0;
    uniform highp vec4 _ClipArgs0;
    flat out lowp vec4 xlv_COLOR;
    out highp vec2 xlv_TEXCOORD1;
    out highp vec2 xlv_TEXCOORD2;
    void main ()
    {
      gl_Position = (glstate_matrix_mvp * _glesVertex);
      xlv_COLOR = _glesColor;
      xlv_TEXCOORD1 = ((_glesVertex.xy * _ClipRange0.zw) + _ClipRange0.xy);
      xlv_TEXCOORD2 = _ClipArgs0.xy;
    }
    #endif
    #ifdef FRAGMENT
    flat in lowp vec4 xlv_COLOR;
    in highp vec2 xlv_TEXCOORD1;
    in highp vec2 xlv_TEXCOORD2;
    out lowp vec4 _glesFragData;
    void main ()
    {
      lowp vec4 c = xlv_COLOR;
      highp vec2 factor = ((vec2(1.0, 1.0) - abs(xlv_TEXCOORD1)) * xlv_TEXCOORD2);
      c.w = (c.w * clamp(min(factor.x, factor.y), 0.0, 1.0));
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
