Shader "Hidden/Internal-CombineDepthNormals" {
    // The pre-pass buffers (world normals, the depth texture) re-encoded as the camera's
    // depth-normals texture: the view-space normal in two bytes, the linear depth in two more.
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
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
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
varying highp vec2 xlv_TEXCOORD0;
void main ()
{
  highp float raw = texture2D(_CameraDepthTexture, xlv_TEXCOORD0).x;
  highp float depth01 = (1.0 / ((_ZBufferParams.x * raw) + _ZBufferParams.y));
  // Camera space looks along +z, view space along -z.
  highp vec3 n = (mat3(_WorldToCamera[0].xyz, _WorldToCamera[1].xyz, _WorldToCamera[2].xyz) *
    ((texture2D(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0) - 1.0));
  n = normalize((n * vec3(1.0, 1.0, -1.0)));
  highp vec2 normal = ((((n.xy / (n.z + 1.0)) / 1.7777) * 0.5) + 0.5);
  highp vec2 enc = fract((vec2(1.0, 255.0) * min(depth01, 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  // Where nothing was drawn the texture keeps its clear colour.
  if ((raw >= 1.0))
    discard;
  gl_FragData[0] = vec4(normal, enc);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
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
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData;
void main ()
{
  highp float raw = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
  highp float depth01 = (1.0 / ((_ZBufferParams.x * raw) + _ZBufferParams.y));
  // Camera space looks along +z, view space along -z.
  highp vec3 n = (mat3(_WorldToCamera[0].xyz, _WorldToCamera[1].xyz, _WorldToCamera[2].xyz) *
    ((texture(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0) - 1.0));
  n = normalize((n * vec3(1.0, 1.0, -1.0)));
  highp vec2 normal = ((((n.xy / (n.z + 1.0)) / 1.7777) * 0.5) + 0.5);
  highp vec2 enc = fract((vec2(1.0, 255.0) * min(depth01, 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  // Where nothing was drawn the texture keeps its clear colour.
  if ((raw >= 1.0))
    discard;
  _glesFragData = vec4(normal, enc);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
