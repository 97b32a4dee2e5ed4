Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0,1)) = 0.375
    }
    // Waving grass: quads placed on the ground, their tops swaying in the wind.
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "Grass" }
        Pass {
            Cull Off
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
// Grass sways by a sum of sines of the wave clock and its place; its tip (weight 1) the most.
// It fades out towards the detail distance and takes on the waving tint as it sways.
void WaveGrass (inout highp vec4 vertex, inout lowp vec4 color, highp float weight)
{
  highp vec4 waves = vec4(vertex.x, vertex.x, vertex.z, vertex.z) * vec4(0.012, 0.02, 0.06, 0.024) * 1.2;
  waves += _WaveAndDistance.x * vec4(1.2, 2.0, 1.6, 4.8) * _WaveAndDistance.y;
  waves = fract(waves) * 6.2831853 - 3.1415927;
  highp vec4 s = sin(waves);
  s = s * s;
  s = s * s;
  highp float lighting = dot(s, normalize(vec4(2.0, 1.0, 1.0, 1.0))) * 0.7;
  s = s * weight * _WaveAndDistance.z;
  vertex.x -= dot(s, vec4(0.024, 0.04, -0.12, 0.096)) * 0.5;
  vertex.z -= dot(s, vec4(0.006, 0.02, -0.02, 0.1)) * 0.5;
  lowp vec3 tinted = mix(vec3(0.5), _WavingTint.rgb, lighting);
  color.rgb = color.rgb * tinted * 2.0;
  highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
  color.a = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
}
void main ()
{
  highp vec4 vertex = _glesVertex;
  lowp vec4 color = _glesColor;
  // The quad's top corners carry alpha 1, its bottom ones 0: only the tops sway.
  WaveGrass(vertex, color, _glesColor.a);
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
// Grass sways by a sum of sines of the wave clock and its place; its tip (weight 1) the most.
// It fades out towards the detail distance and takes on the waving tint as it sways.
void WaveGrass (inout highp vec4 vertex, inout lowp vec4 color, highp float weight)
{
  highp vec4 waves = vec4(vertex.x, vertex.x, vertex.z, vertex.z) * vec4(0.012, 0.02, 0.06, 0.024) * 1.2;
  waves += _WaveAndDistance.x * vec4(1.2, 2.0, 1.6, 4.8) * _WaveAndDistance.y;
  waves = fract(waves) * 6.2831853 - 3.1415927;
  highp vec4 s = sin(waves);
  s = s * s;
  s = s * s;
  highp float lighting = dot(s, normalize(vec4(2.0, 1.0, 1.0, 1.0))) * 0.7;
  s = s * weight * _WaveAndDistance.z;
  vertex.x -= dot(s, vec4(0.024, 0.04, -0.12, 0.096)) * 0.5;
  vertex.z -= dot(s, vec4(0.006, 0.02, -0.02, 0.1)) * 0.5;
  lowp vec3 tinted = mix(vec3(0.5), _WavingTint.rgb, lighting);
  color.rgb = color.rgb * tinted * 2.0;
  highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
  color.a = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
}
void main ()
{
  highp vec4 vertex = _glesVertex;
  lowp vec4 color = _glesColor;
  // The quad's top corners carry alpha 1, its bottom ones 0: only the tops sway.
  WaveGrass(vertex, color, _glesColor.a);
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
