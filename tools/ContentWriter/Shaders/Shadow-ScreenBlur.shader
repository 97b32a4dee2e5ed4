Shader "Hidden/Shadow-ScreenBlur" {
    Properties {
        _MainTex ("Base", 2D) = "white" {}
    }
    // The collected screen-space shadows blurred over a poisson disc of eight taps; a tap counts only where it
    // lies on the same surface (its depth close to the centre's), and the disc shrinks with distance.
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            Program "vp" {
                SubProgram "gles3 " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
                    SetTexture 0 [_MainTex] 2D 0
                    "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = (glstate_matrix_mvp * _glesVertex);
  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
// x: the depth difference (linear, 0 to 1) at which a tap stops counting; y: the fade of the
// disc with distance over the same scale.
uniform highp vec4 ovrin_ShadowBlurParams;
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData;
highp float DecodeDepth(highp vec2 enc)
{
  return dot(enc, vec2(1.0, (1.0 / 255.0)));
}
void Tap(highp vec2 offset, highp float depth, highp float radius, inout highp float sum, inout highp float weight)
{
  highp vec4 c = texture(_MainTex, (xlv_TEXCOORD0 + (offset * radius)));
  highp float w = clamp((1.0 - (abs((DecodeDepth(c.yz) - depth)) / ovrin_ShadowBlurParams.x)), 0.0, 1.0);
  sum += (c.x * w);
  weight += w;
}
void main ()
{
  highp vec4 centre = texture(_MainTex, xlv_TEXCOORD0);
  highp float depth = DecodeDepth(centre.yz);
  // 0.2 / x is the far clip: y times the depth in world units.
  highp float radius = (1.0 / (1.0 + ((depth * (0.2 / ovrin_ShadowBlurParams.x)) * ovrin_ShadowBlurParams.y)));
  highp float sum = centre.x;
  highp float weight = 1.0;
  Tap(_BlurOffsets0.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets1.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets2.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets3.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets4.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets5.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets6.xy, depth, radius, sum, weight);
  Tap(_BlurOffsets7.xy, depth, radius, sum, weight);
  _glesFragData = vec4((sum / weight), centre.yz, 1.0);
}
#endif
"
                }
            }
        }
    }
    Fallback Off
}
