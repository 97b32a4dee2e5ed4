Shader "Hidden/Nature/Soft Occlusion Leaves Imposter" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _HalfOverCutoff ("0.5 / alpha cutoff", Float) = 1.0
    }
    // The tree picture for the imposter atlas, drawn without wind or lights.
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeOpaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = (glstate_matrix_mvp * (_TerrainEngineBendTree * vec4(_glesVertex.xyz, 1.0)));
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp float _HalfOverCutoff;
varying highp vec2 xlv_TEXCOORD0;
void main ()
{
  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
  // _HalfOverCutoff is 0.5 / cutoff: below one half the texel is cut.
  if (c.a * _HalfOverCutoff < 0.5) discard;
  // Opaque where the tree is: the billboards cut the atlas clear background away by alpha.
  gl_FragData[0] = vec4(c.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = (glstate_matrix_mvp * (_TerrainEngineBendTree * vec4(_glesVertex.xyz, 1.0)));
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp float _HalfOverCutoff;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 _glesFragData;
void main ()
{
  lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0) * _Color;
  // _HalfOverCutoff is 0.5 / cutoff: below one half the texel is cut.
  if (c.a * _HalfOverCutoff < 0.5) discard;
  // Opaque where the tree is: the billboards cut the atlas clear background away by alpha.
  _glesFragData = vec4(c.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
