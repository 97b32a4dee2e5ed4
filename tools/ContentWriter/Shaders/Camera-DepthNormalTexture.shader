Shader "Hidden/Camera-DepthNormalTexture" {
    // Drawn in place of each opaque object's shader into a colour texture that the shaders reading
    // "_CameraDepthNormalsTexture" decode.
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 xlv_NORMALDEPTH;
uniform highp mat4 glstate_matrix_mvp;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  highp vec3 n = (mat3(glstate_matrix_invtrans_modelview0[0].xyz, glstate_matrix_invtrans_modelview0[1].xyz, glstate_matrix_invtrans_modelview0[2].xyz) * _glesNormal);
  xlv_NORMALDEPTH = vec4(n, (-(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w));
}
#endif
#ifdef FRAGMENT
varying highp vec4 xlv_NORMALDEPTH;
void main ()
{
  // The view-space normal projected stereographically into two bytes (a normal facing the
  // camera is 0.5, 0.5) and the linear depth (0 to 1 over the far clip) in two more; the texture's
  // clear colour 0.5, 0.5, 1, 1 reads as a facing normal at the far clip.
  highp vec3 n = normalize(xlv_NORMALDEPTH.xyz);
  highp vec2 normal = ((((n.xy / (n.z + 1.0)) / 1.7777) * 0.5) + 0.5);
  highp vec2 depth = fract((vec2(1.0, 255.0) * min(xlv_NORMALDEPTH.w, 0.999)));
  depth.x = (depth.x - (depth.y / 255.0));
  gl_FragData[0] = vec4(normal, depth);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 xlv_NORMALDEPTH;
uniform highp mat4 glstate_matrix_mvp;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  highp vec3 n = (mat3(glstate_matrix_invtrans_modelview0[0].xyz, glstate_matrix_invtrans_modelview0[1].xyz, glstate_matrix_invtrans_modelview0[2].xyz) * _glesNormal);
  xlv_NORMALDEPTH = vec4(n, (-(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w));
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_NORMALDEPTH;
out mediump vec4 _glesFragData;
void main ()
{
  // The view-space normal projected stereographically into two bytes (a normal facing the
  // camera is 0.5, 0.5) and the linear depth (0 to 1 over the far clip) in two more; the texture's
  // clear colour 0.5, 0.5, 1, 1 reads as a facing normal at the far clip.
  highp vec3 n = normalize(xlv_NORMALDEPTH.xyz);
  highp vec2 normal = ((((n.xy / (n.z + 1.0)) / 1.7777) * 0.5) + 0.5);
  highp vec2 depth = fract((vec2(1.0, 255.0) * min(xlv_NORMALDEPTH.w, 0.999)));
  depth.x = (depth.x - (depth.y / 255.0));
  _glesFragData = vec4(normal, depth);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
