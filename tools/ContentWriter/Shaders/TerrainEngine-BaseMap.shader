Shader "Hidden/TerrainEngine/Splatmap/BaseMap" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    // The far terrain: its base map, lit as the diffuse shader lights.
    SubShader {
        Tags { "Queue" = "Geometry-100" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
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
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  xlv_NORMAL = n;
  // The harmonics' three bands at the normal.
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 nn = (n.xyzz * n.yzzx);
  highp vec3 light = vec3(dot(ovrin_SHAr, n1), dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));
  light += vec3(dot(ovrin_SHBr, nn), dot(ovrin_SHBg, nn), dot(ovrin_SHBb, nn));
  light += (ovrin_SHC.xyz * ((n.x * n.x) - (n.y * n.y)));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
void main ()
{
  // The splats blended once into one texture over the whole terrain.
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), 1.0);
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
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  xlv_NORMAL = n;
  // The harmonics' three bands at the normal.
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 nn = (n.xyzz * n.yzzx);
  highp vec3 light = vec3(dot(ovrin_SHAr, n1), dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));
  light += vec3(dot(ovrin_SHBr, nn), dot(ovrin_SHBg, nn), dot(ovrin_SHBb, nn));
  light += (ovrin_SHC.xyz * ((n.x * n.x) - (n.y * n.y)));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_LIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  // The splats blended once into one texture over the whole terrain.
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback "Diffuse"
}
