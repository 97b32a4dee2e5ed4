Shader "Nature/Soft Occlusion Bark" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
    }
    // A planted tree bark, lit by the terrain tree lights.
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeOpaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightColors0;
uniform highp vec4 _TerrainTreeLightColors1;
uniform highp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_LIGHT;
void main ()
{
  // Scaled per tree, bent by the wind, then squashed towards the plane the billboard takes over on.
  highp vec4 position = vec4(_glesVertex.xyz * _Scale.xyz, 1.0);
  position = _TerrainEngineBendTree * position;
  highp float planeDistance = dot(position.xyz, _SquashPlaneNormal.xyz) + _SquashPlaneNormal.w;
  position.xyz -= _SquashPlaneNormal.xyz * planeDistance * (1.0 - _SquashAmount);
  gl_Position = (glstate_matrix_mvp * position);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize(mat3(_TerrainEngineBendTree) * _glesNormal);
  highp vec3 light = glstate_lightmodel_ambient.xyz * 2.0;
  light += _TerrainTreeLightColors0.xyz * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
  light += _TerrainTreeLightColors1.xyz * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_LIGHT;
void main ()
{
  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
  gl_FragData[0] = vec4(c.rgb * xlv_LIGHT, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightColors0;
uniform highp vec4 _TerrainTreeLightColors1;
uniform highp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_LIGHT;
void main ()
{
  // Scaled per tree, bent by the wind, then squashed towards the plane the billboard takes over on.
  highp vec4 position = vec4(_glesVertex.xyz * _Scale.xyz, 1.0);
  position = _TerrainEngineBendTree * position;
  highp float planeDistance = dot(position.xyz, _SquashPlaneNormal.xyz) + _SquashPlaneNormal.w;
  position.xyz -= _SquashPlaneNormal.xyz * planeDistance * (1.0 - _SquashAmount);
  gl_Position = (glstate_matrix_mvp * position);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize(mat3(_TerrainEngineBendTree) * _glesNormal);
  highp vec3 light = glstate_lightmodel_ambient.xyz * 2.0;
  light += _TerrainTreeLightColors0.xyz * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
  light += _TerrainTreeLightColors1.xyz * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_LIGHT;
out lowp vec4 _glesFragData;
void main ()
{
  lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0) * _Color;
  _glesFragData = vec4(c.rgb * xlv_LIGHT, 1.0);
}
#endif
"
                }
            }
        }
    }
    Dependency "BillboardShader" = "Hidden/Nature/Soft Occlusion Bark Imposter"
    Fallback Off
}
