Shader "Diffuse" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 200
        // The ambient light and light probes (harmonics), the directional main light and up to four
        // vertex lights; a lightmap in their place on lightmapped objects.
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" }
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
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
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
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
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  lowp float lit = float((texture2D(_ShadowMapTexture, xlv_SHADOW.xy).x >= xlv_SHADOW.z));
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  lowp float atten = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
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
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The map compares the depth itself.
  lowp float lit = shadow2DEXT(_ShadowMapTexture, xlv_SHADOW.xyz);
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  lowp float atten = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "VERTEXLIGHT_ON" }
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 ovrin_4LightPosX0;
uniform highp vec4 ovrin_4LightPosY0;
uniform highp vec4 ovrin_4LightPosZ0;
uniform highp vec4 ovrin_4LightAtten0;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightColor3;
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
  // Four vertex lights at once.
  highp vec3 w = (_Object2World * _glesVertex).xyz;
  highp vec4 toX = (ovrin_4LightPosX0 - w.x);
  highp vec4 toY = (ovrin_4LightPosY0 - w.y);
  highp vec4 toZ = (ovrin_4LightPosZ0 - w.z);
  highp vec4 lengthSq = max((((toX * toX) + (toY * toY)) + (toZ * toZ)), vec4(1e-12));
  highp vec4 nDotL = max(vec4(0.0), ((((toX * n.x) + (toY * n.y)) + (toZ * n.z)) * inversesqrt(lengthSq)));
  highp vec4 diffuse = (nDotL * (1.0 / (1.0 + (lengthSq * ovrin_4LightAtten0))));
  light += ((((ovrin_LightColor0.xyz * diffuse.x) + (ovrin_LightColor1.xyz * diffuse.y)) + (ovrin_LightColor2.xyz * diffuse.z)) + (ovrin_LightColor3.xyz * diffuse.w));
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
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "VERTEXLIGHT_ON" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 ovrin_4LightPosX0;
uniform highp vec4 ovrin_4LightPosY0;
uniform highp vec4 ovrin_4LightPosZ0;
uniform highp vec4 ovrin_4LightAtten0;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightColor3;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  xlv_NORMAL = n;
  // The harmonics' three bands at the normal.
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 nn = (n.xyzz * n.yzzx);
  highp vec3 light = vec3(dot(ovrin_SHAr, n1), dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));
  light += vec3(dot(ovrin_SHBr, nn), dot(ovrin_SHBg, nn), dot(ovrin_SHBb, nn));
  light += (ovrin_SHC.xyz * ((n.x * n.x) - (n.y * n.y)));
  // Four vertex lights at once.
  highp vec3 w = (_Object2World * _glesVertex).xyz;
  highp vec4 toX = (ovrin_4LightPosX0 - w.x);
  highp vec4 toY = (ovrin_4LightPosY0 - w.y);
  highp vec4 toZ = (ovrin_4LightPosZ0 - w.z);
  highp vec4 lengthSq = max((((toX * toX) + (toY * toY)) + (toZ * toZ)), vec4(1e-12));
  highp vec4 nDotL = max(vec4(0.0), ((((toX * n.x) + (toY * n.y)) + (toZ * n.z)) * inversesqrt(lengthSq)));
  highp vec4 diffuse = (nDotL * (1.0 / (1.0 + (lengthSq * ovrin_4LightAtten0))));
  light += ((((ovrin_LightColor0.xyz * diffuse.x) + (ovrin_LightColor1.xyz * diffuse.y)) + (ovrin_LightColor2.xyz * diffuse.z)) + (ovrin_LightColor3.xyz * diffuse.w));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  lowp float lit = float((texture2D(_ShadowMapTexture, xlv_SHADOW.xy).x >= xlv_SHADOW.z));
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  lowp float atten = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 ovrin_4LightPosX0;
uniform highp vec4 ovrin_4LightPosY0;
uniform highp vec4 ovrin_4LightPosZ0;
uniform highp vec4 ovrin_4LightAtten0;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightColor3;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  xlv_NORMAL = n;
  // The harmonics' three bands at the normal.
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 nn = (n.xyzz * n.yzzx);
  highp vec3 light = vec3(dot(ovrin_SHAr, n1), dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));
  light += vec3(dot(ovrin_SHBr, nn), dot(ovrin_SHBg, nn), dot(ovrin_SHBb, nn));
  light += (ovrin_SHC.xyz * ((n.x * n.x) - (n.y * n.y)));
  // Four vertex lights at once.
  highp vec3 w = (_Object2World * _glesVertex).xyz;
  highp vec4 toX = (ovrin_4LightPosX0 - w.x);
  highp vec4 toY = (ovrin_4LightPosY0 - w.y);
  highp vec4 toZ = (ovrin_4LightPosZ0 - w.z);
  highp vec4 lengthSq = max((((toX * toX) + (toY * toY)) + (toZ * toZ)), vec4(1e-12));
  highp vec4 nDotL = max(vec4(0.0), ((((toX * n.x) + (toY * n.y)) + (toZ * n.z)) * inversesqrt(lengthSq)));
  highp vec4 diffuse = (nDotL * (1.0 / (1.0 + (lengthSq * ovrin_4LightAtten0))));
  light += ((((ovrin_LightColor0.xyz * diffuse.x) + (ovrin_LightColor1.xyz * diffuse.y)) + (ovrin_LightColor2.xyz * diffuse.z)) + (ovrin_LightColor3.xyz * diffuse.w));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_LIGHT;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The map compares the depth itself.
  lowp float lit = shadow2DEXT(_ShadowMapTexture, xlv_SHADOW.xyz);
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  lowp float atten = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  gl_FragData[0] = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [ovrin_Lightmap] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 ovrin_LightmapST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform sampler2D ovrin_Lightmap;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The baked light replaces the real-time main light; the lightmap holds half the light.
  mediump vec3 baked = (2.0 * texture2D(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  gl_FragData[0] = vec4((albedo.xyz * baked), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" }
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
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
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_LIGHT;
out highp vec4 xlv_SCREEN;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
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
uniform highp sampler2D _ShadowMapTexture;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_LIGHT;
in highp vec4 xlv_SCREEN;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  // The collected screen-space shadows hold how much of the main light reaches this pixel.
  highp vec2 screen = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  lowp float atten = texture(_ShadowMapTexture, screen).x;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" "VERTEXLIGHT_ON" }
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
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 ovrin_4LightPosX0;
uniform highp vec4 ovrin_4LightPosY0;
uniform highp vec4 ovrin_4LightPosZ0;
uniform highp vec4 ovrin_4LightAtten0;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightColor3;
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
  // Four vertex lights at once.
  highp vec3 w = (_Object2World * _glesVertex).xyz;
  highp vec4 toX = (ovrin_4LightPosX0 - w.x);
  highp vec4 toY = (ovrin_4LightPosY0 - w.y);
  highp vec4 toZ = (ovrin_4LightPosZ0 - w.z);
  highp vec4 lengthSq = max((((toX * toX) + (toY * toY)) + (toZ * toZ)), vec4(1e-12));
  highp vec4 nDotL = max(vec4(0.0), ((((toX * n.x) + (toY * n.y)) + (toZ * n.z)) * inversesqrt(lengthSq)));
  highp vec4 diffuse = (nDotL * (1.0 / (1.0 + (lengthSq * ovrin_4LightAtten0))));
  light += ((((ovrin_LightColor0.xyz * diffuse.x) + (ovrin_LightColor1.xyz * diffuse.y)) + (ovrin_LightColor2.xyz * diffuse.z)) + (ovrin_LightColor3.xyz * diffuse.w));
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
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * (nDotL * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" "VERTEXLIGHT_ON" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
uniform highp vec4 ovrin_4LightPosX0;
uniform highp vec4 ovrin_4LightPosY0;
uniform highp vec4 ovrin_4LightPosZ0;
uniform highp vec4 ovrin_4LightAtten0;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightColor3;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_LIGHT;
out highp vec4 xlv_SCREEN;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  xlv_NORMAL = n;
  // The harmonics' three bands at the normal.
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 nn = (n.xyzz * n.yzzx);
  highp vec3 light = vec3(dot(ovrin_SHAr, n1), dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));
  light += vec3(dot(ovrin_SHBr, nn), dot(ovrin_SHBg, nn), dot(ovrin_SHBb, nn));
  light += (ovrin_SHC.xyz * ((n.x * n.x) - (n.y * n.y)));
  // Four vertex lights at once.
  highp vec3 w = (_Object2World * _glesVertex).xyz;
  highp vec4 toX = (ovrin_4LightPosX0 - w.x);
  highp vec4 toY = (ovrin_4LightPosY0 - w.y);
  highp vec4 toZ = (ovrin_4LightPosZ0 - w.z);
  highp vec4 lengthSq = max((((toX * toX) + (toY * toY)) + (toZ * toZ)), vec4(1e-12));
  highp vec4 nDotL = max(vec4(0.0), ((((toX * n.x) + (toY * n.y)) + (toZ * n.z)) * inversesqrt(lengthSq)));
  highp vec4 diffuse = (nDotL * (1.0 / (1.0 + (lengthSq * ovrin_4LightAtten0))));
  light += ((((ovrin_LightColor0.xyz * diffuse.x) + (ovrin_LightColor1.xyz * diffuse.y)) + (ovrin_LightColor2.xyz * diffuse.z)) + (ovrin_LightColor3.xyz * diffuse.w));
  xlv_LIGHT = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _ShadowMapTexture;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_LIGHT;
in highp vec4 xlv_SCREEN;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  // The collected screen-space shadows hold how much of the main light reaches this pixel.
  highp vec2 screen = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  lowp float atten = texture(_ShadowMapTexture, screen).x;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz));
  _glesFragData = vec4((((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)) + (albedo.xyz * xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [ovrin_Lightmap] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 ovrin_LightmapST;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform sampler2D ovrin_Lightmap;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  // The baked light replaces the real-time main light; the lightmap holds half the light.
  mediump vec3 baked = (2.0 * texture(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  _glesFragData = vec4((albedo.xyz * baked), albedo.w);
}
#endif
"
                }
            }
        }
        // One more per-pixel light, added: point, directional or spot, with or without a cookie.
        Pass {
            Name "FORWARD"
            Tags { "LightMode" = "ForwardAdd" }
            ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture2D(_LightTexture0, vec2(dot(l, l))).w;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture2D(_LightTexture0, vec2(dot(l, l))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture2D(_LightTexture0, vec2(dot(l, l))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light. Four taps about a texel of a 128-texel face around the
  // direction, averaged.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" }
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
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  highp float atten = 1.0;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  highp float atten = 1.0;
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  lowp float lit = float((texture2D(_ShadowMapTexture, xlv_SHADOW.xy).x >= xlv_SHADOW.z));
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  highp float atten = 1.0;
  // The map compares the depth itself.
  lowp float lit = shadow2DEXT(_ShadowMapTexture, xlv_SHADOW.xyz);
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture2D(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture2D(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map holds the nearest caster's depth; a point behind it is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  lowp float lit = float((texture2D(_ShadowMapTexture, coord.xy).x >= coord.z));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture2D(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map holds the nearest caster's depth; a point behind it is in its shadow, which keeps
  // 1 - strength of the light. Four taps half a texel around the point, averaged.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  highp vec4 nearest = vec4(texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture2D(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map compares the depth itself; a shadow keeps 1 - strength of the light.
  lowp float lit = shadow2DProjEXT(_ShadowMapTexture, xlv_SHADOW);
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture2D(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map compares the depth itself, at four points half a texel around the point, averaged;
  // a shadow keeps 1 - strength of the light.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  lowp float lit = ((shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * textureCube(_LightTexture0, l).w);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * textureCube(_LightTexture0, l).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * textureCube(_LightTexture0, l).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light. Four taps about a texel of a 128-texel face around the
  // direction, averaged.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  // The cookie laid across the light's direction, repeating.
  highp vec2 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xy;
  highp float atten = texture2D(_LightTexture0, l).w;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  // The cookie laid across the light's direction, repeating.
  highp vec2 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xy;
  highp float atten = texture2D(_LightTexture0, l).w;
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  lowp float lit = float((texture2D(_ShadowMapTexture, xlv_SHADOW.xy).x >= xlv_SHADOW.z));
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _World2Shadow;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The map's coordinates (one cascade: this device collects nothing in screen space), and the
  // view depth in w for the fade.
  xlv_SHADOW = vec4((_World2Shadow * (_Object2World * _glesVertex)).xyz, -(glstate_matrix_modelview0 * _glesVertex).z);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLD;
varying highp vec4 xlv_SHADOW;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  // The cookie laid across the light's direction, repeating.
  highp vec2 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xy;
  highp float atten = texture2D(_LightTexture0, l).w;
  // The map compares the depth itself.
  lowp float lit = shadow2DEXT(_ShadowMapTexture, xlv_SHADOW.xyz);
  // A shadow keeps 1 - strength of the light and fades out over the end of the shadow distance.
  highp float fade = clamp(((xlv_SHADOW.w * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  gl_FragData[0] = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture(_LightTexture0, vec2(dot(l, l))).w;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture(_LightTexture0, vec2(dot(l, l))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The falloff lookup over the squared distance in range units.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float atten = texture(_LightTexture0, vec2(dot(l, l))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light. Four taps about a texel of a 128-texel face around the
  // direction, averaged.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" }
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
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  highp float atten = 1.0;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SCREEN;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SCREEN;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  highp float atten = 1.0;
  // The collected screen-space shadows hold how much of the light reaches this pixel.
  highp vec2 screen = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  atten = (atten * texture(_ShadowMapTexture, screen).x);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map holds the nearest caster's depth; a point behind it is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  lowp float lit = float((texture(_ShadowMapTexture, coord.xy).x >= coord.z));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map holds the nearest caster's depth; a point behind it is in its shadow, which keeps
  // 1 - strength of the light. Four taps half a texel around the point, averaged.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  highp vec4 nearest = vec4(texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map compares the depth itself; a shadow keeps 1 - strength of the light.
  lowp float lit = textureProj(_ShadowMapTexture, xlv_SHADOW);
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _World2Shadow;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SHADOW;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  // The point in the light's projected map.
  xlv_SHADOW = (_World2Shadow * (_Object2World * _glesVertex));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SHADOW;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cookie projected in front of the light, times the falloff curve of the squared distance.
  highp vec4 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0));
  highp float x = dot(l.xyz, l.xyz);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float cookie = (texture(_LightTexture0, ((l.xy / l.w) + 0.5)).w * float((l.z > 0.0)));
  highp float atten = (falloff * cookie);
  // The map compares the depth itself, at four points half a texel around the point, averaged;
  // a shadow keeps 1 - strength of the light.
  highp vec3 coord = (xlv_SHADOW.xyz / xlv_SHADOW.w);
  lowp float lit = ((texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * texture(_LightTexture0, l).w);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * texture(_LightTexture0, l).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] CUBE 1
                    SetTexture 2 [_ShadowMapTexture] CUBE 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = normalize((_WorldSpaceLightPos0.xyz - xlv_WORLD));
  // The cube cookie around the light, times the falloff curve of the squared distance.
  highp vec3 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz;
  highp float x = dot(l, l);
  highp float falloff = ((1.0 / ((25.0 * x) + 1.0)) * clamp((((x - 0.64) / -0.36) + 1.0), 0.0, 1.0));
  highp float atten = (falloff * texture(_LightTexture0, l).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow, which keeps
  // 1 - strength of the light. Four taps about a texel of a 128-texel face around the
  // direction, averaged.
  highp vec3 fromLight = (xlv_WORLD - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  atten = (atten * mix(_LightShadowData.x, 1.0, lit));
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  // The cookie laid across the light's direction, repeating.
  highp vec2 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xy;
  highp float atten = texture(_LightTexture0, l).w;
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightTexture0] 2D 1
                    SetTexture 2 [_ShadowMapTexture] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
out highp vec4 xlv_SCREEN;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
in highp vec4 xlv_SCREEN;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec3 toward = _WorldSpaceLightPos0.xyz;
  // The cookie laid across the light's direction, repeating.
  highp vec2 l = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xy;
  highp float atten = texture(_LightTexture0, l).w;
  // The collected screen-space shadows hold how much of the light reaches this pixel.
  highp vec2 screen = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  atten = (atten * texture(_ShadowMapTexture, screen).x);
  highp float nDotL = max(0.0, dot(normalize(xlv_NORMAL), toward));
  _glesFragData = vec4(((albedo.xyz * _LightColor0.xyz) * ((nDotL * atten) * 2.0)), 0.0);
}
#endif
"
                }
            }
        }
        // The light pre-pass: the normals into the normals buffer, then the albedo under the light
        // buffer, the harmonics (with the ambient light) and the lightmap.
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassBase" }
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_NORMAL;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
}
#endif
#ifdef FRAGMENT
varying highp vec3 xlv_NORMAL;
void main ()
{
  // The world-space normal in the normals buffer; no specular power (alpha 0).
  gl_FragData[0] = vec4(((normalize(xlv_NORMAL) * 0.5) + 0.5), 0.0);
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
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_NORMAL;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_NORMAL = (mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
out mediump vec4 _glesFragData;
void main ()
{
  // The world-space normal in the normals buffer; no specular power (alpha 0).
  _glesFragData = vec4(((normalize(xlv_NORMAL) * 0.5) + 0.5), 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Name "PREPASS"
            Tags { "LightMode" = "PrePassFinal" }
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The 8-bit buffer holds 2^-sum of the lights.
  highp vec3 light = -(log2(max(texture2D(_LightBuffer, uv).xyz, vec3(1.0 / 1024.0))));
  gl_FragData[0] = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_LIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The 8-bit buffer holds 2^-sum of the lights.
  highp vec3 light = -(log2(max(texture(_LightBuffer, uv).xyz, vec3(1.0 / 1024.0))));
  _glesFragData = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_OFF" "HDR_LIGHT_PREPASS_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The HDR buffer holds the lights' sum.
  highp vec3 light = texture2D(_LightBuffer, uv).xyz;
  gl_FragData[0] = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_OFF" "HDR_LIGHT_PREPASS_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_LIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_LIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The HDR buffer holds the lights' sum.
  highp vec3 light = texture(_LightBuffer, uv).xyz;
  _glesFragData = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    SetTexture 2 [ovrin_Lightmap] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_LightmapST;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
uniform sampler2D ovrin_Lightmap;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The 8-bit buffer holds 2^-sum of the lights.
  highp vec3 light = -(log2(max(texture2D(_LightBuffer, uv).xyz, vec3(1.0 / 1024.0))));
  // The lightmap holds half the baked light.
  light += (2.0 * texture2D(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  gl_FragData[0] = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    SetTexture 2 [ovrin_Lightmap] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_LightmapST;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_LIGHT;
out highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
uniform sampler2D ovrin_Lightmap;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_LIGHT;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The 8-bit buffer holds 2^-sum of the lights.
  highp vec3 light = -(log2(max(texture(_LightBuffer, uv).xyz, vec3(1.0 / 1024.0))));
  // The lightmap holds half the baked light.
  light += (2.0 * texture(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  _glesFragData = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "LIGHTMAP_ON" "HDR_LIGHT_PREPASS_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    SetTexture 2 [ovrin_Lightmap] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_LightmapST;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
uniform sampler2D ovrin_Lightmap;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_LIGHT;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The HDR buffer holds the lights' sum.
  highp vec3 light = texture2D(_LightBuffer, uv).xyz;
  // The lightmap holds half the baked light.
  light += (2.0 * texture2D(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  gl_FragData[0] = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "LIGHTMAP_ON" "HDR_LIGHT_PREPASS_ON" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [_LightBuffer] 2D 1
                    SetTexture 2 [ovrin_Lightmap] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _Object2World;
uniform highp vec4 ovrin_LightmapST;
uniform highp vec4 ovrin_SHAr;
uniform highp vec4 ovrin_SHAg;
uniform highp vec4 ovrin_SHAb;
uniform highp vec4 ovrin_SHBr;
uniform highp vec4 ovrin_SHBg;
uniform highp vec4 ovrin_SHBb;
uniform highp vec4 ovrin_SHC;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_LIGHT;
out highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  xlv_TEXCOORD1 = ((_glesMultiTexCoord1.xy * ovrin_LightmapST.xy) + ovrin_LightmapST.zw);
  highp vec3 n = normalize((mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal));
  // The harmonics' three bands at the normal (the ambient light in the first).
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
uniform sampler2D _LightBuffer;
uniform sampler2D ovrin_Lightmap;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_LIGHT;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The HDR buffer holds the lights' sum.
  highp vec3 light = texture(_LightBuffer, uv).xyz;
  // The lightmap holds half the baked light.
  light += (2.0 * texture(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  _glesFragData = vec4((albedo.xyz * (light + xlv_LIGHT)), albedo.w);
}
#endif
"
                }
            }
        }
        // The light's view of the object: depth for spot and directional maps, the distance to a
        // point light for its cube.
        Pass {
            Name "SHADOWCASTER"
            Tags { "LightMode" = "ShadowCaster" }
            Fog { Mode Off }
            ZWrite On ZTest LEqual Cull Front
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 ovrin_LightShadowBias;
void main ()
{
  highp vec4 clip = (glstate_matrix_mvp * _glesVertex);
  // The light's bias in clip depth; a directional light (y 1) also clamps casters before the
  // near plane onto it, so that they still shadow.
  clip.z = (clip.z + ovrin_LightShadowBias.x);
  clip.z = mix(clip.z, max(clip.z, -clip.w), ovrin_LightShadowBias.y);
  gl_Position = clip;
}
#endif
#ifdef FRAGMENT
void main ()
{
  gl_FragData[0] = vec4(0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 xlv_TOLIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TOLIGHT = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 xlv_TOLIGHT;
void main ()
{
  // The distance to the light over its range, in the four bytes of a colour face.
  highp float d = min((length((xlv_TOLIGHT - _LightPositionRange.xyz)) * _LightPositionRange.w), 0.999);
  highp vec4 enc = fract((vec4(1.0, 255.0, 65025.0, 16581375.0) * d));
  gl_FragData[0] = (enc - (enc.yzww * vec4((1.0 / 255.0), (1.0 / 255.0), (1.0 / 255.0), 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 ovrin_LightShadowBias;
void main ()
{
  highp vec4 clip = (glstate_matrix_mvp * _glesVertex);
  // The light's bias in clip depth; a directional light (y 1) also clamps casters before the
  // near plane onto it, so that they still shadow.
  clip.z = (clip.z + ovrin_LightShadowBias.x);
  clip.z = mix(clip.z, max(clip.z, -clip.w), ovrin_LightShadowBias.y);
  gl_Position = clip;
}
#endif
#ifdef FRAGMENT
out mediump vec4 _glesFragData;
void main ()
{
  _glesFragData = vec4(0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_TOLIGHT;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TOLIGHT = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
in highp vec3 xlv_TOLIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  // The distance to the light over its range, in the four bytes of a colour face.
  highp float d = min((length((xlv_TOLIGHT - _LightPositionRange.xyz)) * _LightPositionRange.w), 0.999);
  highp vec4 enc = fract((vec4(1.0, 255.0, 65025.0, 16581375.0) * d));
  _glesFragData = (enc - (enc.yzww * vec4((1.0 / 255.0), (1.0 / 255.0), (1.0 / 255.0), 0.0)));
}
#endif
"
                }
            }
        }
        // The main directional light's shadow per screen pixel, for the base pass to read.
        Pass {
            Name "SHADOWCOLLECTOR"
            Tags { "LightMode" = "ShadowCollector" }
            Fog { Mode Off }
            ZWrite On ZTest LEqual
            Program "vp" {
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    SetTexture 0 [_ShadowMapTexture] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _Object2World;
out highp vec3 xlv_WORLD;
out highp float xlv_DEPTH;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  xlv_DEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 ovrin_ShadowFadeCenterAndType;
uniform highp vec4 _ProjectionParams;
in highp vec3 xlv_WORLD;
in highp float xlv_DEPTH;
out mediump vec4 _glesFragData;
void main ()
{
  // The cascade whose view-depth range holds the point.
  highp vec4 z = vec4(xlv_DEPTH);
  highp vec4 weights = (vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar)));
  highp vec4 world = vec4(xlv_WORLD, 1.0);
  highp vec3 coord = (((((_World2Shadow * world).xyz * weights.x) + ((_World2Shadow1 * world).xyz * weights.y)) +
    ((_World2Shadow2 * world).xyz * weights.z)) + ((_World2Shadow3 * world).xyz * weights.w));
  // Outside every cascade nothing is shadowed.
  lowp float lit = mix(1.0, texture(_ShadowMapTexture, coord), dot(weights, vec4(1.0)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow
  // distance, measured from the fit sphere's centre where there is one.
  highp float distance = mix(xlv_DEPTH, length((xlv_WORLD - ovrin_ShadowFadeCenterAndType.xyz)), ovrin_ShadowFadeCenterAndType.w);
  highp float fade = clamp(((distance * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  highp float shadow = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  // The linear depth in two bytes for the blur, which keeps to one surface.
  highp vec2 enc = fract((vec2(1.0, 255.0) * min((xlv_DEPTH * _ProjectionParams.w), 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  _glesFragData = vec4(shadow, enc, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" }
                    Bind "vertex" Vertex
                    SetTexture 0 [_ShadowMapTexture] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _Object2World;
out highp vec3 xlv_WORLD;
out highp float xlv_DEPTH;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_WORLD = (_Object2World * _glesVertex).xyz;
  xlv_DEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 ovrin_ShadowSplitSpheres0;
uniform highp vec4 ovrin_ShadowSplitSpheres1;
uniform highp vec4 ovrin_ShadowSplitSpheres2;
uniform highp vec4 ovrin_ShadowSplitSpheres3;
uniform highp vec4 ovrin_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 ovrin_ShadowFadeCenterAndType;
uniform highp vec4 _ProjectionParams;
in highp vec3 xlv_WORLD;
in highp float xlv_DEPTH;
out mediump vec4 _glesFragData;
void main ()
{
  // The first cascade whose sphere holds the point.
  highp vec3 d0 = (xlv_WORLD - ovrin_ShadowSplitSpheres0.xyz);
  highp vec3 d1 = (xlv_WORLD - ovrin_ShadowSplitSpheres1.xyz);
  highp vec3 d2 = (xlv_WORLD - ovrin_ShadowSplitSpheres2.xyz);
  highp vec3 d3 = (xlv_WORLD - ovrin_ShadowSplitSpheres3.xyz);
  highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), ovrin_ShadowSplitSqRadii));
  highp vec4 weights = (inside * (vec4(1.0) - vec4(0.0, inside.x, max(inside.x, inside.y), max(max(inside.x, inside.y), inside.z))));
  highp vec4 world = vec4(xlv_WORLD, 1.0);
  highp vec3 coord = (((((_World2Shadow * world).xyz * weights.x) + ((_World2Shadow1 * world).xyz * weights.y)) +
    ((_World2Shadow2 * world).xyz * weights.z)) + ((_World2Shadow3 * world).xyz * weights.w));
  // Outside every cascade nothing is shadowed.
  lowp float lit = mix(1.0, texture(_ShadowMapTexture, coord), dot(weights, vec4(1.0)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow
  // distance, measured from the fit sphere's centre where there is one.
  highp float distance = mix(xlv_DEPTH, length((xlv_WORLD - ovrin_ShadowFadeCenterAndType.xyz)), ovrin_ShadowFadeCenterAndType.w);
  highp float fade = clamp(((distance * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  highp float shadow = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  // The linear depth in two bytes for the blur, which keeps to one surface.
  highp vec2 enc = fract((vec2(1.0, 255.0) * min((xlv_DEPTH * _ProjectionParams.w), 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  _glesFragData = vec4(shadow, enc, 1.0);
}
#endif
"
                }
            }
        }
    }
    // Without the forward passes (a lower LOD, or a path without them): the device's vertex lights
    // and the ambient light per vertex, or the lightmap on lightmapped objects.
    SubShader {
        Tags { "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Name "VERTEX"
            Tags { "LightMode" = "Vertex" }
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
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 glstate_lightmodel_ambient;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightPosition0;
uniform highp vec4 ovrin_LightAtten0;
uniform highp vec4 ovrin_SpotDirection0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightPosition1;
uniform highp vec4 ovrin_LightAtten1;
uniform highp vec4 ovrin_SpotDirection1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightPosition2;
uniform highp vec4 ovrin_LightAtten2;
uniform highp vec4 ovrin_SpotDirection2;
uniform highp vec4 ovrin_LightColor3;
uniform highp vec4 ovrin_LightPosition3;
uniform highp vec4 ovrin_LightAtten3;
uniform highp vec4 ovrin_SpotDirection3;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_LIGHT;
// One device light in view space: a direction (w 0) or a position (w 1), with the
// device's quadratic attenuation and spot cone (a cone of -1, 1 lets everything through).
highp vec3 DeviceLight(highp vec4 position, highp vec4 atten, highp vec4 spotDirection, highp vec4 color, highp vec3 eye, highp vec3 n)
{
  highp vec3 toward = (position.xyz - (eye * position.w));
  highp float lengthSq = max(dot(toward, toward), 1e-12);
  toward = (toward * inversesqrt(lengthSq));
  highp float falloff = (1.0 / (1.0 + (lengthSq * atten.z)));
  highp float spot = clamp(((max(0.0, dot(toward, spotDirection.xyz)) - atten.x) * atten.y), 0.0, 1.0);
  return (color.xyz * ((max(0.0, dot(n, toward)) * falloff) * spot));
}
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 eye = (glstate_matrix_modelview0 * _glesVertex).xyz;
  highp vec3 n = normalize((mat3(glstate_matrix_invtrans_modelview0[0].xyz, glstate_matrix_invtrans_modelview0[1].xyz, glstate_matrix_invtrans_modelview0[2].xyz) * _glesNormal));
  // The device keeps the ambient light halved and lights switched off black.
  xlv_LIGHT = (glstate_lightmodel_ambient.xyz +
    DeviceLight(ovrin_LightPosition0, ovrin_LightAtten0, ovrin_SpotDirection0, ovrin_LightColor0, eye, n) +
    DeviceLight(ovrin_LightPosition1, ovrin_LightAtten1, ovrin_SpotDirection1, ovrin_LightColor1, eye, n) +
    DeviceLight(ovrin_LightPosition2, ovrin_LightAtten2, ovrin_SpotDirection2, ovrin_LightColor2, eye, n) +
    DeviceLight(ovrin_LightPosition3, ovrin_LightAtten3, ovrin_SpotDirection3, ovrin_LightColor3, eye, n));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_LIGHT;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // Twice the vertex light, as the base pass doubles its lights.
  gl_FragData[0] = vec4(((albedo.xyz * xlv_LIGHT) * 2.0), albedo.w);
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
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 glstate_lightmodel_ambient;
uniform highp vec4 ovrin_LightColor0;
uniform highp vec4 ovrin_LightPosition0;
uniform highp vec4 ovrin_LightAtten0;
uniform highp vec4 ovrin_SpotDirection0;
uniform highp vec4 ovrin_LightColor1;
uniform highp vec4 ovrin_LightPosition1;
uniform highp vec4 ovrin_LightAtten1;
uniform highp vec4 ovrin_SpotDirection1;
uniform highp vec4 ovrin_LightColor2;
uniform highp vec4 ovrin_LightPosition2;
uniform highp vec4 ovrin_LightAtten2;
uniform highp vec4 ovrin_SpotDirection2;
uniform highp vec4 ovrin_LightColor3;
uniform highp vec4 ovrin_LightPosition3;
uniform highp vec4 ovrin_LightAtten3;
uniform highp vec4 ovrin_SpotDirection3;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_LIGHT;
// One device light in view space: a direction (w 0) or a position (w 1), with the
// device's quadratic attenuation and spot cone (a cone of -1, 1 lets everything through).
highp vec3 DeviceLight(highp vec4 position, highp vec4 atten, highp vec4 spotDirection, highp vec4 color, highp vec3 eye, highp vec3 n)
{
  highp vec3 toward = (position.xyz - (eye * position.w));
  highp float lengthSq = max(dot(toward, toward), 1e-12);
  toward = (toward * inversesqrt(lengthSq));
  highp float falloff = (1.0 / (1.0 + (lengthSq * atten.z)));
  highp float spot = clamp(((max(0.0, dot(toward, spotDirection.xyz)) - atten.x) * atten.y), 0.0, 1.0);
  return (color.xyz * ((max(0.0, dot(n, toward)) * falloff) * spot));
}
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  highp vec3 eye = (glstate_matrix_modelview0 * _glesVertex).xyz;
  highp vec3 n = normalize((mat3(glstate_matrix_invtrans_modelview0[0].xyz, glstate_matrix_invtrans_modelview0[1].xyz, glstate_matrix_invtrans_modelview0[2].xyz) * _glesNormal));
  // The device keeps the ambient light halved and lights switched off black.
  xlv_LIGHT = (glstate_lightmodel_ambient.xyz +
    DeviceLight(ovrin_LightPosition0, ovrin_LightAtten0, ovrin_SpotDirection0, ovrin_LightColor0, eye, n) +
    DeviceLight(ovrin_LightPosition1, ovrin_LightAtten1, ovrin_SpotDirection1, ovrin_LightColor1, eye, n) +
    DeviceLight(ovrin_LightPosition2, ovrin_LightAtten2, ovrin_SpotDirection2, ovrin_LightColor2, eye, n) +
    DeviceLight(ovrin_LightPosition3, ovrin_LightAtten3, ovrin_SpotDirection3, ovrin_LightColor3, eye, n));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_LIGHT;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  // Twice the vertex light, as the base pass doubles its lights.
  _glesFragData = vec4(((albedo.xyz * xlv_LIGHT) * 2.0), albedo.w);
}
#endif
"
                }
            }
        }
        Pass {
            Name "VERTEXLM"
            Tags { "LightMode" = "VertexLM" }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [ovrin_Lightmap] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 ovrin_LightmapMatrix;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  // The lightmap coordinates through the fixed-function lightmap matrix.
  xlv_TEXCOORD1 = (ovrin_LightmapMatrix * vec4(_glesMultiTexCoord1.xy, 0.0, 1.0)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform sampler2D ovrin_Lightmap;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main ()
{
  mediump vec4 albedo = (texture2D(_MainTex, xlv_TEXCOORD0) * _Color);
  // The lightmap holds half the light.
  mediump vec3 baked = (2.0 * texture2D(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  gl_FragData[0] = vec4((albedo.xyz * baked), albedo.w);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    SetTexture 1 [ovrin_Lightmap] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 ovrin_LightmapMatrix;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  // The lightmap coordinates through the fixed-function lightmap matrix.
  xlv_TEXCOORD1 = (ovrin_LightmapMatrix * vec4(_glesMultiTexCoord1.xy, 0.0, 1.0)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform sampler2D ovrin_Lightmap;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out mediump vec4 _glesFragData;
void main ()
{
  mediump vec4 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color);
  // The lightmap holds half the light.
  mediump vec3 baked = (2.0 * texture(ovrin_Lightmap, xlv_TEXCOORD1).xyz);
  _glesFragData = vec4((albedo.xyz * baked), albedo.w);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
