Shader "Hidden/TerrainEngine/Details/Vertexlit" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0,1)) = 0.375
    }
    // Detail meshes: placed, turned and sized on the ground, lit from above by their normals.
    SubShader {
        Tags { "Queue" = "AlphaTest" "RenderType" = "Opaque" }
        Pass {
            Cull Back
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main ()
{
  highp vec4 vertex = _glesVertex;
  lowp vec4 color = _glesColor;
  highp float light = 0.45 + 0.55 * max(dot(normalize(_glesNormal), vec3(0.0, 1.0, 0.0)), 0.0);
  color.rgb = color.rgb * light;
  highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
  color.a = dot(offset, offset) > _WaveAndDistance.w ? 0.0 : 1.0;
  gl_Position = glstate_matrix_mvp * vertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  xlv_COLOR = color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main ()
{
  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
  lowp float alpha = c.a * xlv_COLOR.a;
  if (alpha < _Cutoff) discard;
  gl_FragData[0] = vec4(c.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main ()
{
  highp vec4 vertex = _glesVertex;
  lowp vec4 color = _glesColor;
  highp float light = 0.45 + 0.55 * max(dot(normalize(_glesNormal), vec3(0.0, 1.0, 0.0)), 0.0);
  color.rgb = color.rgb * light;
  highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
  color.a = dot(offset, offset) > _WaveAndDistance.w ? 0.0 : 1.0;
  gl_Position = glstate_matrix_mvp * vertex;
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  xlv_COLOR = color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main ()
{
  lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
  lowp float alpha = c.a * xlv_COLOR.a;
  if (alpha < _Cutoff) discard;
  _glesFragData = vec4(c.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
