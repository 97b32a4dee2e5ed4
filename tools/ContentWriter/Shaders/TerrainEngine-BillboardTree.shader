Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    }
    // The far trees: camera-facing quads cut from the imposter atlas, one per tree.
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main ()
{
  // Every corner sits on its tree pivot: the quad opens along the imposter camera basis, its
  // height leaning back towards the viewer as the view steepens.
  highp vec3 position = _glesVertex.xyz;
  highp vec2 offset = _glesMultiTexCoord1.xy;
  highp vec3 up = mix(vec3(0.0, 1.0, 0.0), _TreeBillboardCameraUp.xyz, _TreeBillboardCameraUp.w);
  position += (_TreeBillboardCameraRight.xyz * offset.x) + (up * offset.y);
  highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
  // Trees beyond the tree distance collapse: nothing of them is drawn.
  if (dot(toTree, toTree) > _TreeBillboardDistances.x)
    position = _glesVertex.xyz;
  gl_Position = (glstate_matrix_mvp * vec4(position, 1.0));
  xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, (_glesMultiTexCoord0.y > 0.0) ? 1.0 : 0.0);
  xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying highp vec2 xlv_TEXCOORD0;
varying lowp vec4 xlv_COLOR;
void main ()
{
  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);
  // The imposter background is clear: only the pictured tree is drawn.
  if (c.a < 0.5) discard;
  gl_FragData[0] = vec4(c.rgb * xlv_COLOR.rgb, 1.0);
}
#endif
"
                }
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord0
                    Bind "texcoord1" TexCoord1
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main ()
{
  // Every corner sits on its tree pivot: the quad opens along the imposter camera basis, its
  // height leaning back towards the viewer as the view steepens.
  highp vec3 position = _glesVertex.xyz;
  highp vec2 offset = _glesMultiTexCoord1.xy;
  highp vec3 up = mix(vec3(0.0, 1.0, 0.0), _TreeBillboardCameraUp.xyz, _TreeBillboardCameraUp.w);
  position += (_TreeBillboardCameraRight.xyz * offset.x) + (up * offset.y);
  highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
  // Trees beyond the tree distance collapse: nothing of them is drawn.
  if (dot(toTree, toTree) > _TreeBillboardDistances.x)
    position = _glesVertex.xyz;
  gl_Position = (glstate_matrix_mvp * vec4(position, 1.0));
  xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, (_glesMultiTexCoord0.y > 0.0) ? 1.0 : 0.0);
  xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out lowp vec4 _glesFragData;
void main ()
{
  lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
  // The imposter background is clear: only the pictured tree is drawn.
  if (c.a < 0.5) discard;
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
