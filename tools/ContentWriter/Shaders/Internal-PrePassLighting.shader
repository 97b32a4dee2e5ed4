Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", any) = "" {}
        _LightTextureB0 ("", 2D) = "" {}
        _ShadowMapTexture ("", any) = "" {}
    }
    // One light at a time into the light buffer, from the depth and the normals buffer: the light
    // is rebuilt at the surface behind each pixel the light's volume or rectangle covers. The loop
    // sets cull, depth test and stencil itself.
    SubShader {
        // The 8-bit buffer, cleared to white.
        Pass {
            ZWrite Off Fog { Mode Off }
            Blend DstColor Zero
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = float((texture2D(_ShadowMapTexture, coord.xy).x >= coord.z));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow. Four taps half a
  // texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  highp vec4 nearest = vec4(texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = float((texture(_ShadowMapTexture, coord.xy).x >= coord.z));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow. Four taps half a
  // texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  highp vec4 nearest = vec4(texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  lowp float lit = shadow2DEXT(_ShadowMapTexture, (coord.xyz / coord.w));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself, at four points half a texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = ((shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  lowp float lit = texture(_ShadowMapTexture, (coord.xyz / coord.w));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself, at four points half a texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = ((texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _ShadowMapTexture;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture2D(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _ShadowMapTexture;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform sampler2D _ShadowMapTexture;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture2D(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  gl_FragData[0] = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform sampler2D _ShadowMapTexture;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  // Multiplied into the white buffer as 2^-light, so that the lights' product keeps their sum.
  _glesFragData = exp2(-(vec4(light, 0.0)));
}
#endif
"
                }
            }
        }
        // The HDR buffer, cleared to black: lights add up.
        Pass {
            ZWrite Off Fog { Mode Off }
            Blend One One
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w;
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float nearest = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0)));
  lowp float lit = float((nearest >= ((length(fromLight) * _LightPositionRange.w) * 0.97)));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(textureCube(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] CUBE 3
                    SetTexture 4 [_ShadowMapTexture] CUBE 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform lowp samplerCube _LightTexture0;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  highp float atten = (texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).w);
  // The cube holds the nearest caster's distance over the range in four bytes; a point farther
  // than it (less 3 percent of its distance, against acne) is in its shadow. Four taps about a
  // texel of a 128-texel face around the direction, averaged.
  highp vec3 fromLight = (world - _LightPositionRange.xyz);
  highp float mine = ((length(fromLight) * _LightPositionRange.w) * 0.97);
  highp float z = (length(fromLight) * 0.0078125);
  highp vec4 decode = vec4(1.0, (1.0 / 255.0), (1.0 / 65025.0), (1.0 / 16581375.0));
  highp vec4 nearest = vec4(dot(texture(_ShadowMapTexture, (fromLight + vec3(z, z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, -z, z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(-z, z, -z))), decode), dot(texture(_ShadowMapTexture, (fromLight + vec3(z, -z, -z))), decode));
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(mine))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = float((texture2D(_ShadowMapTexture, coord.xy).x >= coord.z));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow. Four taps half a
  // texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  highp vec4 nearest = vec4(texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture2D(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = float((texture(_ShadowMapTexture, coord.xy).x >= coord.z));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map holds the nearest caster's depth; a point behind it is in its shadow. Four taps half a
  // texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  highp vec4 nearest = vec4(texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets0.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets1.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets2.xy)).x, texture(_ShadowMapTexture, (coord.xy + _ShadowOffsets3.xy)).x);
  lowp float lit = dot(vec4(greaterThanEqual(nearest, vec4(coord.z))), vec4(0.25));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  lowp float lit = shadow2DEXT(_ShadowMapTexture, (coord.xyz / coord.w));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture2D(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture2D(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself, at four points half a texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = ((shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + shadow2DEXT(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  lowp float lit = texture(_ShadowMapTexture, (coord.xyz / coord.w));
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toLight = (_LightPos.xyz - world);
  highp vec3 toward = normalize(toLight);
  // The cookie projected in front of the light (w is minus the depth there).
  highp vec4 cookie = (_LightMatrix0 * vec4(world, 1.0));
  highp float atten = ((texture(_LightTextureB0, vec2((dot(toLight, toLight) * _LightPos.w))).w *
    texture(_LightTexture0, (cookie.xy / cookie.w)).w) * float((cookie.w < 0.0)));
  // The map compares the depth itself, at four points half a texel around the point, averaged.
  highp vec4 coord = (_World2Shadow * vec4(world, 1.0));
  coord.xyz = (coord.xyz / coord.w);
  lowp float lit = ((texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets0.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets1.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets2.xy), coord.z)) + texture(_ShadowMapTexture, vec3((coord.xy + _ShadowOffsets3.xy), coord.z))) * 0.25);
  // A shadow keeps 1 - strength of the light and fades out towards the end of the shadow distance.
  highp float fade = clamp(((eye.z * _LightShadowData.z) + _LightShadowData.w), 0.0, 1.0);
  atten = (atten * clamp((mix(_LightShadowData.x, 1.0, lit) + fade), 0.0, 1.0));
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _ShadowMapTexture;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture2D(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_ShadowMapTexture] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _ShadowMapTexture;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = 1.0;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_SCREEN;
varying highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform sampler2D _ShadowMapTexture;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture2D(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture2D(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  gl_FragData[0] = vec4(light, 0.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    SetTexture 0 [_CameraDepthTexture] 2D 0
                    SetTexture 1 [_CameraNormalsTexture] 2D 1
                    SetTexture 2 [_LightTextureB0] 2D 2
                    SetTexture 3 [_LightTexture0] 2D 3
                    SetTexture 4 [_ShadowMapTexture] 2D 4
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec4 xlv_SCREEN;
out highp vec3 xlv_RAY;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_SCREEN = gl_Position;
  // The camera-space point of the vertex (z forward): a volume's from the model-view matrix, a
  // screen rectangle's carried in its normal.
  highp vec3 eye = ((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0));
  xlv_RAY = mix(eye, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
in highp vec4 xlv_SCREEN;
in highp vec3 xlv_RAY;
uniform sampler2D _LightTexture0;
uniform sampler2D _ShadowMapTexture;
out mediump vec4 _glesFragData;
void main ()
{
  highp vec2 uv = (((xlv_SCREEN.xy / xlv_SCREEN.w) * 0.5) + 0.5);
  // The surface behind the pixel: its linear depth along the ray to the far plane.
  highp float depth = (1.0 / ((_ZBufferParams.x * texture(_CameraDepthTexture, uv).x) + _ZBufferParams.y));
  highp vec3 eye = ((xlv_RAY * (_ProjectionParams.z / xlv_RAY.z)) * depth);
  highp vec3 world = (_CameraToWorld * vec4(eye, 1.0)).xyz;
  highp vec3 n = normalize(((texture(_CameraNormalsTexture, uv).xyz * 2.0) - 1.0));
  highp vec3 toward = -(_LightDir.xyz);
  highp float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).w;
  // The directional light's shadows, collected on screen with strength and fade applied.
  atten = (atten * texture(_ShadowMapTexture, uv).x);
  highp vec3 light = (_LightColor.xyz * (max(0.0, dot(n, toward)) * atten));
  _glesFragData = vec4(light, 0.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
