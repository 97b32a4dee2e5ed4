Shader "Hidden/Internal-PrePassCollectShadows" {
    Properties {
        _ShadowMapTexture ("", any) = "" {}
    }
    // A directional light's shadow map looked up at the surface behind each pixel of the screen,
    // from the camera's depth texture: 1 lit, 1 - strength in shadow, fading out towards the end
    // of the shadow distance; the linear depth in green and blue for the blur. The OpenGL ES 2.0
    // maps compare depths themselves where the device has shadow samplers ("SHADOWS_NATIVE"); the
    // OpenGL ES 3.0 device's maps always do.
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  // The corner's point on the far plane in camera space (z forward).
  xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 ovrin_ShadowFadeCenterAndType;
uniform highp vec4 _ZBufferParams;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main ()
{
  highp float depth01 = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_TEXCOORD0).x) + _ZBufferParams.y));
  highp vec3 eye = (xlv_RAY * depth01);
  highp vec4 world = (_CameraToWorld * vec4(eye, 1.0));
  // The cascade whose view-depth range holds the point.
  highp vec4 z = vec4(eye.z);
  highp vec4 weights = (vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar)));
  highp vec3 coord = (((((_World2Shadow * world).xyz * weights.x) + ((_World2Shadow1 * world).xyz * weights.y)) +
    ((_World2Shadow2 * world).xyz * weights.z)) + ((_World2Shadow3 * world).xyz * weights.w));
  // Outside every cascade nothing is shadowed.
  lowp float lit = mix(1.0, float((texture2D(_ShadowMapTexture, coord.xy).x >= coord.z)), dot(weights, vec4(1.0)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance,
  // measured from the fit sphere's centre where there is one.
  highp float distance = mix(eye.z, length((world.xyz - ovrin_ShadowFadeCenterAndType.xyz)), ovrin_ShadowFadeCenterAndType.w);
  highp float fade = clamp(((distance * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  highp float shadow = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  // The linear depth in two bytes for the blur, which keeps to one surface.
  highp vec2 enc = fract((vec2(1.0, 255.0) * min(depth01, 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  gl_FragData[0] = vec4(shadow, enc, 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  // The corner's point on the far plane in camera space (z forward).
  xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 ovrin_ShadowFadeCenterAndType;
uniform highp vec4 _ZBufferParams;
varying highp vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_RAY;
void main ()
{
  highp float depth01 = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_TEXCOORD0).x) + _ZBufferParams.y));
  highp vec3 eye = (xlv_RAY * depth01);
  highp vec4 world = (_CameraToWorld * vec4(eye, 1.0));
  // The cascade whose view-depth range holds the point.
  highp vec4 z = vec4(eye.z);
  highp vec4 weights = (vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar)));
  highp vec3 coord = (((((_World2Shadow * world).xyz * weights.x) + ((_World2Shadow1 * world).xyz * weights.y)) +
    ((_World2Shadow2 * world).xyz * weights.z)) + ((_World2Shadow3 * world).xyz * weights.w));
  // Outside every cascade nothing is shadowed.
  lowp float lit = mix(1.0, shadow2DEXT(_ShadowMapTexture, coord), dot(weights, vec4(1.0)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance,
  // measured from the fit sphere's centre where there is one.
  highp float distance = mix(eye.z, length((world.xyz - ovrin_ShadowFadeCenterAndType.xyz)), ovrin_ShadowFadeCenterAndType.w);
  highp float fade = clamp(((distance * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  highp float shadow = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  // The linear depth in two bytes for the blur, which keeps to one surface.
  highp vec2 enc = fract((vec2(1.0, 255.0) * min(depth01, 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  gl_FragData[0] = vec4(shadow, enc, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_ShadowMapTexture] 2D 1
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
  // The corner's point on the far plane in camera space (z forward).
  xlv_RAY = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 ovrin_ShadowFadeCenterAndType;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragData;
void main ()
{
  highp float depth01 = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, xlv_TEXCOORD0).x) + _ZBufferParams.y));
  highp vec3 eye = (xlv_RAY * depth01);
  highp vec4 world = (_CameraToWorld * vec4(eye, 1.0));
  // The cascade whose view-depth range holds the point.
  highp vec4 z = vec4(eye.z);
  highp vec4 weights = (vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar)));
  highp vec3 coord = (((((_World2Shadow * world).xyz * weights.x) + ((_World2Shadow1 * world).xyz * weights.y)) +
    ((_World2Shadow2 * world).xyz * weights.z)) + ((_World2Shadow3 * world).xyz * weights.w));
  // Outside every cascade nothing is shadowed.
  lowp float lit = mix(1.0, texture(_ShadowMapTexture, coord), dot(weights, vec4(1.0)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance,
  // measured from the fit sphere's centre where there is one.
  highp float distance = mix(eye.z, length((world.xyz - ovrin_ShadowFadeCenterAndType.xyz)), ovrin_ShadowFadeCenterAndType.w);
  highp float fade = clamp(((distance * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  highp float shadow = clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0);
  // The linear depth in two bytes for the blur, which keeps to one surface.
  highp vec2 enc = fract((vec2(1.0, 255.0) * min(depth01, 0.999)));
  enc.x = (enc.x - (enc.y / 255.0));
  _glesFragData = vec4(shadow, enc, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
