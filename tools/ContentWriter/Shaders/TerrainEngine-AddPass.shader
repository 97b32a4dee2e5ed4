Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        // The base map, for the distance where the splats are not drawn.
        _MainTex ("BaseMap (RGB)", 2D) = "white" {}
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    // Splats 4k to 4k + 3, added over the passes below them at the same depth.
    SubShader {
        Tags { "SplatCount" = "4" "Queue" = "Geometry-99" "IgnoreProjector" = "True" "RenderType" = "Opaque" }
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            ZWrite Off
            ZTest LEqual
            Blend One One
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_Control] 2D 0
                    SetTexture 1 [_Splat0] 2D 1
                    SetTexture 2 [_Splat1] 2D 2
                    SetTexture 3 [_Splat2] 2D 3
                    SetTexture 4 [_Splat3] 2D 4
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
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 xlv_CONTROL;
varying highp vec4 xlv_SPLAT01;
varying highp vec4 xlv_SPLAT23;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The terrain's coordinates run 0 to 1 across it: the control map once, each splat tiled.
  highp vec2 uv = _glesMultiTexCoord0.xy;
  xlv_CONTROL = ((uv * _Control_ST.xy) + _Control_ST.zw);
  xlv_SPLAT01 = vec4(((uv * _Splat0_ST.xy) + _Splat0_ST.zw), ((uv * _Splat1_ST.xy) + _Splat1_ST.zw));
  xlv_SPLAT23 = vec4(((uv * _Splat2_ST.xy) + _Splat2_ST.zw), ((uv * _Splat3_ST.xy) + _Splat3_ST.zw));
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
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_CONTROL;
varying highp vec4 xlv_SPLAT01;
varying highp vec4 xlv_SPLAT23;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
void main ()
{
  // Each channel of the control map weights one splat.
  mediump vec4 weights = texture2D(_Control, xlv_CONTROL);
  mediump vec4 albedo = (weights.x * texture2D(_Splat0, xlv_SPLAT01.xy));
  albedo += (weights.y * texture2D(_Splat1, xlv_SPLAT01.zw));
  albedo += (weights.z * texture2D(_Splat2, xlv_SPLAT23.xy));
  albedo += (weights.w * texture2D(_Splat3, xlv_SPLAT23.zw));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_Control] 2D 0
                    SetTexture 1 [_Splat0] 2D 1
                    SetTexture 2 [_Splat1] 2D 2
                    SetTexture 3 [_Splat2] 2D 3
                    SetTexture 4 [_Splat3] 2D 4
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
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out highp vec2 xlv_CONTROL;
out highp vec4 xlv_SPLAT01;
out highp vec4 xlv_SPLAT23;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The terrain's coordinates run 0 to 1 across it: the control map once, each splat tiled.
  highp vec2 uv = _glesMultiTexCoord0.xy;
  xlv_CONTROL = ((uv * _Control_ST.xy) + _Control_ST.zw);
  xlv_SPLAT01 = vec4(((uv * _Splat0_ST.xy) + _Splat0_ST.zw), ((uv * _Splat1_ST.xy) + _Splat1_ST.zw));
  xlv_SPLAT23 = vec4(((uv * _Splat2_ST.xy) + _Splat2_ST.zw), ((uv * _Splat3_ST.xy) + _Splat3_ST.zw));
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
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec2 xlv_CONTROL;
in highp vec4 xlv_SPLAT01;
in highp vec4 xlv_SPLAT23;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_LIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  // Each channel of the control map weights one splat.
  mediump vec4 weights = texture(_Control, xlv_CONTROL);
  mediump vec4 albedo = (weights.x * texture(_Splat0, xlv_SPLAT01.xy));
  albedo += (weights.y * texture(_Splat1, xlv_SPLAT01.zw));
  albedo += (weights.z * texture(_Splat2, xlv_SPLAT23.xy));
  albedo += (weights.w * texture(_Splat3, xlv_SPLAT23.zw));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), 0.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
