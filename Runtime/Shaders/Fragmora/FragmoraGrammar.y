/* The Fragmora grammar: LALR(1), one action per rule, records built bottom-up. Lists are
   left-recursive, so items keep their written order. The build generates the C++ parser. */

%require "3.6"
%define api.prefix {fragmora_yy}
%define api.token.prefix {TOKEN_}
%define api.value.type {Fragmora::ParserValue}
%define parse.error simple
%token-table
%expect 0

%code requires {
#include "Runtime/Shaders/Fragmora/ParserValues.h"
}

%code {
#include "Runtime/Shaders/Fragmora/AsciiText.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Fragmora;

int fragmora_yylex();
void fragmora_yyerror(const char* message);

// The value stack holds plain words; the parser may relocate it when it grows.
#define FRAGMORA_YYSTYPE_IS_TRIVIAL 1

namespace
{
ParseContext& Context()
{
    return CurrentParseContext();
}

// A Number as a signed 32-bit integer, truncated toward zero and held to the 32-bit range.
int32_t TruncatedInteger(float number)
{
    if (!(number > -2147483648.0f))
        return std::isnan(number) ? 0 : INT32_MIN;
    if (number >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(number);
}

// A declaration number of a subprogram, truncated, when inside the range the device takes;
// otherwise the subprogram is marked and later dropped.
int32_t ProgramNumber(float number, int32_t low, int32_t high)
{
    const double truncated = std::trunc(static_cast<double>(number));
    if (!(truncated >= low && truncated <= high))
    {
        Context().subProgramHadErrors = true;
        return low;
    }
    return static_cast<int32_t>(truncated);
}

int32_t ProgramIndex(float number)
{
    return ProgramNumber(number, 0, kMaxProgramParameterIndex);
}

int32_t ProgramCount(float number)
{
    return ProgramNumber(number, 1, kMaxProgramParameterCount);
}

FloatOrProperty EnumValue(int32_t code)
{
    return FloatOrProperty::Literal(static_cast<float>(code));
}

FloatOrProperty PropertyValue(char* text)
{
    const FloatOrProperty value = FloatOrProperty::Property(PropertyIdOf(text));
    ReleaseTokenText(text);
    return value;
}

int32_t PropertyIdOfToken(char* text)
{
    const int32_t id = PropertyIdOf(text);
    ReleaseTokenText(text);
    return id;
}

void AddValue(ParserSubProgram* program, ParserValueKind kind, float index, int32_t count, char* name)
{
    if (program != nullptr)
        AddValueParam(*program, kind, ProgramIndex(index), count, name);
    ReleaseTokenText(name);
}

void AddValueWithCount(ParserSubProgram* program, ParserValueKind kind, float index, float count, char* name)
{
    if (program != nullptr)
        AddValue(program, kind, index, ProgramCount(count), name);
    else
        ReleaseTokenText(name);
}

void AddMatrix(ParserSubProgram* program, ParserValueKind kind, float index, char* name, int32_t rows)
{
    if (program != nullptr)
        AddMatrixParam(*program, kind, ProgramIndex(index), name, rows);
    ReleaseTokenText(name);
}

void AddMatrixWithRows(ParserSubProgram* program, ParserValueKind kind, float index, char* name, float rows)
{
    if (program != nullptr)
        AddMatrix(program, kind, index, name, ProgramCount(rows));
    else
        ReleaseTokenText(name);
}

void AddTexture(ParserSubProgram* program, float index, char* name, int32_t dimension, float sampler)
{
    if (program != nullptr)
        AddTextureParam(*program, ProgramIndex(index), name, dimension, ProgramIndex(sampler));
    ReleaseTokenText(name);
}

void BindSubProgramChannel(ParserSubProgram* program, char* source, int32_t target)
{
    if (program != nullptr)
        program->channels.Bind(VertexChannelOfName(source), target, false, *Context().errors);
    ReleaseTokenText(source);
}

// Slot of a program type text, 0 for none of "vp", "fp", "gp", "hp", "dp".
int ProgramSlotOf(const char* type)
{
    static const char* const kTypes[kProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    for (int slot = 1; slot < kProgramSlotCount; ++slot)
        if (std::strcmp(type, kTypes[slot]) == 0)
            return slot;
    return 0;
}

void StoreProgram(char* type, ParserProgram* program)
{
    const int slot = ProgramSlotOf(type);
    if (slot == 0)
    {
        ReportAtCurrentLine("Shader program had errors", false);
        delete program;
    }
    else
    {
        std::unique_ptr<ParserProgram>& pending = Context().pendingPrograms[slot];
        if (pending != nullptr)
            ReportAtCurrentLine(std::string("Shader program of type '") + type + "' already exists", false);
        pending.reset(program);
    }
    ReleaseTokenText(type);
}

void AppendSubProgram(ParserProgram* program, ParserSubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    if (Context().subProgramHadErrors)
    {
        ReportAtCurrentLine("Shader program had errors", false);
        delete subProgram;
        return;
    }
    program->subPrograms.emplace_back(subProgram);
}

void AddTags(ShaderTagMap& tags, ShaderTagMap* added)
{
    // A name already present keeps its value.
    for (const auto& [name, value] : *added)
        tags.emplace(name, value);
    delete added;
}

void SetTag(ShaderTagMap* tags, char* name, char* value)
{
    (*tags)[GetShaderTagID(name)] = GetShaderTagID(value);
    ReleaseTokenText(name);
    ReleaseTokenText(value);
}

std::string UpperCasedName(char* text)
{
    std::string name = UpperAscii(text);
    ReleaseTokenText(text);
    return name;
}

void BindPassChannel(ParserChannelBindings* bindings, char* source, int32_t target)
{
    bindings->Bind(VertexChannelOfName(source), target, true, *Context().errors);
    ReleaseTokenText(source);
}

ColorOrProperty ColorOf(FloatOrProperty r, FloatOrProperty g, FloatOrProperty b, FloatOrProperty a)
{
    return {r, g, b, a, -1};
}

uint32_t CombineWord(int operation, int a, int b, int c, int scale)
{
    return EncodeTextureCombinerState(operation, static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                      static_cast<uint8_t>(c), scale);
}

void FinishProperty(char* name, char* description, std::vector<std::string>* attributes)
{
    ReleaseTokenText(name);
    ReleaseTokenText(description);
    delete attributes;
}
}
}

%token SHADER PROPERTIES RANGE CATEGORY SUBSHADER FALLBACK DEPENDENCY CUSTOMEDITOR TAGS LOD NAME
%token PASS GRABPASS USEPASS PROGRAM SUBPROGRAM GPUPROGRAMID BINDCHANNELS BIND ON OFF
%token LIGHTING SEPARATESPECULAR MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS COLOR
%token COLORMATERIAL ZWRITE ZTEST ALPHATEST ALPHATOMASK COLORMASK CULL OFFSET FOG STENCIL BLEND BLENDOP
%token SETTEXTURE FLOAT VECTOR MATRIX MATRIXHALF KEYWORDS CONSTBUFFER BINDCB SETBUFFER
%token VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT
%token CONSTANTCOLOR COMBINE ONE DOUBLE QUAD LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY
%token REF READMASK WRITEMASK COMP COMPFRONT COMPBACK STENCILPASS FAIL ZFAIL
%token PASSFRONT FAILFRONT ZFAILFRONT PASSBACK FAILBACK ZFAILBACK
%token <token.text> Identifier QuotedString PropertyReference
%token <token.number> Number
%token <token.integer> CullFaceValue BlendFactorValue BlendOpValue CompareFuncValue StencilOpValue
%token <token.integer> FogModeValue ColorMaterialModeValue TextureDimensionValue TexGenModeValue
%token <token.integer> CombinerSourceValue ChannelValue ColorMaskValue

%type <state> state_commands
%type <value> float_value compare stencil_op cull_mode blend_factor blend_op mask toggle
%type <flag> on_off
%type <color> color_value
%type <subShader> subshader
%type <passes> subshader_items
%type <pass> pass
%type <grabPass> grab_items
%type <tags> tag_list
%type <properties> properties_block property_list
%type <texts> attributes keyword_list
%type <vector> default_vector
%type <textureDefault> texture_options
%type <bindings> bind_list
%type <stages> texture_stages
%type <stage> texture_stage stage_items
%type <integer> combiner_arg combiner_scale combiner_op combine_expr
%type <program> subprogram_list
%type <subProgram> subprogram_items

%destructor { ReleaseTokenText($$); } <token.text>
%destructor { delete $$; } <subShader> <passes> <pass> <grabPass> <tags> <properties> <texts>
%destructor { delete $$; } <textureDefault> <bindings> <stages> <stage> <program> <subProgram>

%start shader

%%

shader
    : SHADER QuotedString shader_name '{' properties_block shader_props_done shader_body '}'
        { ReleaseTokenText($2); delete $5; }
    ;

shader_name
    : %empty
        { CurrentShaderName() = $<token.text>0; Context().shader->name = $<token.text>0; }
    ;

shader_props_done
    : %empty
        {
            // The list stays on the value stack until the shader rule frees it.
            if ($<properties>0 != nullptr)
                Context().shader->properties = std::move(*$<properties>0);
        }
    ;

shader_body
    : %empty
    | shader_body category
    | shader_body subshader                 { Context().shader->subShaders.emplace_back($2); }
    | shader_body fallback_or_dependency
    | shader_body custom_editor
    ;

category
    : CATEGORY '{' category_open state_commands shader_body '}'   { PopPassState(); }
    ;

category_open
    : %empty                                { PushPassState(); }
    ;

subshader
    : SUBSHADER '{' subshader_open subshader_items '}'
        {
            const ParserPassState& state = TopPassState();
            $$ = new ParserSubShader{std::move(*$4), state.tags, state.lod};
            delete $4;
            PopPassState();
        }
    ;

subshader_open
    : %empty                                { PushPassState(); }
    ;

subshader_items
    : state_commands pass                   { $$ = new ParserPassList; $$->emplace_back($2); }
    | subshader_items state_commands pass   { $$ = $1; $$->emplace_back($3); }
    ;

fallback_or_dependency
    : FALLBACK QuotedString                 { Context().shader->fallback = $2; ReleaseTokenText($2); }
    | FALLBACK QuotedString ',' Number      { Context().shader->fallback = $2; ReleaseTokenText($2); }
    | FALLBACK OFF                          { Context().shader->fallbackOff = true; }
    | DEPENDENCY QuotedString '=' QuotedString
        {
            Context().shader->dependencies.emplace_back($2, $4);
            ReleaseTokenText($2);
            ReleaseTokenText($4);
        }
    ;

custom_editor
    : CUSTOMEDITOR QuotedString             { Context().shader->customEditor = $2; ReleaseTokenText($2); }
    ;

    /* Passes */

pass
    : PASS '{' pass_open state_commands texture_stages '}'
        {
            ParserPass* pass = new ParserPass(TopPassState());
            pass->textureStages = std::move(*$5);
            delete $5;
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
                pass->programs[slot] = std::move(Context().pendingPrograms[slot]);
            PopPassState();
            $$ = pass;
        }
    | GRABPASS '{' grab_items '}'           { $$ = $3; }
    | USEPASS QuotedString                  { $$ = new ParserUsePass($2); ReleaseTokenText($2); }
    ;

pass_open
    : %empty
        {
            // Programs declared outside a pass block are dropped here.
            PushPassState();
            for (std::unique_ptr<ParserProgram>& program : Context().pendingPrograms)
                program.reset();
        }
    ;

grab_items
    : %empty                                { $$ = new ParserGrabPass; }
    | grab_items TAGS '{' tag_list '}'      { $$ = $1; AddTags($$->tags, $4); }
    | grab_items NAME QuotedString          { $$ = $1; $$->name = UpperCasedName($3); }
    | grab_items QuotedString               { $$ = $1; $$->textureName = $2; ReleaseTokenText($2); }
    ;

tag_list
    : %empty                                { $$ = new ShaderTagMap; }
    | tag_list Identifier '=' Identifier    { $$ = $1; SetTag($$, $2, $4); }
    | tag_list QuotedString '=' QuotedString { $$ = $1; SetTag($$, $2, $4); }
    ;

    /* Properties */

properties_block
    : %empty                                { $$ = nullptr; }
    | PROPERTIES '{' property_list '}'      { $$ = $3; }
    ;

property_list
    : %empty                                { $$ = new ParserPropertyList; }
    | property_list attributes Identifier '(' QuotedString ',' COLOR ')' '=' default_vector
        { $$ = $1; AddColorProperty(*$$, $3, $5, *$2, $10.v); FinishProperty($3, $5, $2); }
    | property_list attributes Identifier '(' QuotedString ',' FLOAT ')' '=' default_vector
        { $$ = $1; AddVectorProperty(*$$, $3, $5, *$2, $10.v); FinishProperty($3, $5, $2); }
    | property_list attributes Identifier '(' QuotedString ',' VECTOR ')' '=' default_vector
        { $$ = $1; AddVectorProperty(*$$, $3, $5, *$2, $10.v); FinishProperty($3, $5, $2); }
    | property_list attributes Identifier '(' QuotedString ',' FLOAT ')' '=' Number
        { $$ = $1; AddFloatProperty(*$$, $3, $5, *$2, $10); FinishProperty($3, $5, $2); }
    | property_list attributes Identifier '(' QuotedString ',' RANGE '(' Number ',' Number ')' ')' '=' Number
        { $$ = $1; AddRangeProperty(*$$, $3, $5, *$2, $15, $9, $11); FinishProperty($3, $5, $2); }
    | property_list attributes Identifier '(' QuotedString ',' TextureDimensionValue ')' '=' QuotedString
        {
            $$ = $1;
            ParserTextureDefault texture;
            texture.defaultTexture = $10;
            texture.textureDimension = $7;
            AddTextureProperty(*$$, $3, $5, *$2, texture);
            FinishProperty($3, $5, $2);
            ReleaseTokenText($10);
        }
    | property_list attributes Identifier '(' QuotedString ',' TextureDimensionValue ')' '=' QuotedString
      '{' texture_options '}'
        {
            $$ = $1;
            // The declaration's own dimension wins over one among the options.
            $12->defaultTexture = $10;
            $12->textureDimension = $7;
            AddTextureProperty(*$$, $3, $5, *$2, *$12);
            FinishProperty($3, $5, $2);
            ReleaseTokenText($10);
            delete $12;
        }
    ;

attributes
    : %empty                                { $$ = new std::vector<std::string>; }
    | attributes PropertyReference          { $$ = $1; $$->emplace_back($2); ReleaseTokenText($2); }
    ;

default_vector
    : '(' Number ',' Number ',' Number ',' Number ')'   { $$ = Float4{{$2, $4, $6, $8}}; }
    | '(' Number ',' Number ',' Number ')'              { $$ = Float4{{$2, $4, $6, 1.0f}}; }
    ;

texture_options
    : %empty                                { $$ = new ParserTextureDefault; }
    | texture_options TextureDimensionValue { $$ = $1; $$->textureDimension = $2; }
    | texture_options TEXGEN TexGenModeValue { $$ = $1; $$->texGen = $3; }
    | texture_options MATRIX PropertyReference { $$ = $1; $$->textureMatrix = $3; ReleaseTokenText($3); }
    | texture_options LIGHTMAPMODE          { $$ = $1; }
    ;

    /* Render state commands. The commands of a block write into the state that was on top of
       the pass-state stack when its command list began; nothing pushes while the list runs, so
       the block items below write into the top. */

state_commands
    : %empty                                { $$ = &TopPassState(); }
    | state_commands LOD Number             { $$ = $1; $$->lod = TruncatedInteger($3); }
    | state_commands NAME QuotedString      { $$ = $1; $$->name = UpperCasedName($3); }
    | state_commands TAGS '{' tag_list '}'  { $$ = $1; AddTags($$->tags, $4); }
    | state_commands BINDCHANNELS '{' bind_list '}' { $$ = $1; $$->channels.Merge(*$4); delete $4; }
    | state_commands MATERIAL '{' material_items '}' { $$ = $1; }
    | state_commands FOG '{' fog_items '}'  { $$ = $1; }
    | state_commands STENCIL '{' stencil_items '}' { $$ = $1; }
    | state_commands COLOR color_value      { $$ = $1; $$->color = $3; }
    | state_commands LIGHTING on_off        { $$ = $1; $$->lighting = $3; }
    | state_commands SEPARATESPECULAR on_off { $$ = $1; $$->separateSpecular = $3; }
    | state_commands ALPHATOMASK toggle     { $$ = $1; $$->alphaToMask = $3; }
    | state_commands ZWRITE toggle          { $$ = $1; $$->zWrite = $3; }
    | state_commands ZTEST compare          { $$ = $1; $$->zTest = $3; }
    | state_commands ZTEST ON               { $$ = $1; $$->zTest = EnumValue(kFuncLEqual); }
    | state_commands ZTEST OFF              { $$ = $1; $$->zTest = EnumValue(kFuncDisabled); }
    | state_commands ALPHATEST compare float_value
        { $$ = $1; $$->alphaTestFunc = $3; $$->alphaTestRef = $4; }
    | state_commands ALPHATEST ON float_value
        { $$ = $1; $$->alphaTestFunc = EnumValue(kFuncLEqual); $$->alphaTestRef = $4; }
    | state_commands ALPHATEST OFF          { $$ = $1; $$->alphaTestFunc = EnumValue(kFuncDisabled); }
    | state_commands CULL cull_mode         { $$ = $1; $$->cull = $3; }
    | state_commands CULL OFF               { $$ = $1; $$->cull = EnumValue(kCullOff); }
    | state_commands COLORMASK mask         { $$ = $1; $$->colorMask = $3; }
    | state_commands COLORMATERIAL ColorMaterialModeValue { $$ = $1; $$->colorMaterial = $3; }
    | state_commands BLEND blend_factor blend_factor ',' blend_factor blend_factor
        { $$ = $1; $$->srcBlend = $3; $$->dstBlend = $4; $$->srcBlendAlpha = $6; $$->dstBlendAlpha = $7; }
    | state_commands BLEND blend_factor blend_factor
        { $$ = $1; $$->srcBlend = $3; $$->dstBlend = $4; $$->srcBlendAlpha = $3; $$->dstBlendAlpha = $4; }
    | state_commands BLEND OFF
        {
            $$ = $1;
            $$->srcBlend = $$->srcBlendAlpha = EnumValue(kBlendOne);
            $$->dstBlend = $$->dstBlendAlpha = EnumValue(kBlendZero);
        }
    | state_commands BLENDOP blend_op ',' blend_op { $$ = $1; $$->blendOp = $3; $$->blendOpAlpha = $5; }
    | state_commands BLENDOP blend_op       { $$ = $1; $$->blendOp = $3; $$->blendOpAlpha = $3; }
    | state_commands OFFSET float_value ',' float_value
        { $$ = $1; $$->offsetFactor = $3; $$->offsetUnits = $5; }
    | state_commands GPUPROGRAMID Number    { $$ = $1; $$->gpuProgramID = TruncatedInteger($3); }
    | state_commands PROGRAM QuotedString '{' subprogram_list '}' { $$ = $1; StoreProgram($3, $5); }
    ;

float_value
    : Number                                { $$ = FloatOrProperty::Literal($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

compare
    : CompareFuncValue                      { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

stencil_op
    : StencilOpValue                        { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

cull_mode
    : CullFaceValue                         { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

blend_factor
    : BlendFactorValue                      { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

blend_op
    : BlendOpValue                          { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

mask
    : ColorMaskValue                        { $$ = EnumValue($1); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    | OFF                                   { $$ = EnumValue(0); }
    ;

toggle
    : ON                                    { $$ = EnumValue(1); }
    | OFF                                   { $$ = EnumValue(0); }
    | PropertyReference                     { $$ = PropertyValue($1); }
    ;

on_off
    : ON                                    { $$ = true; }
    | OFF                                   { $$ = false; }
    ;

color_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')' { $$ = ColorOf($2, $4, $6, $8); }
    | '(' float_value ',' float_value ',' float_value ')'
        { $$ = ColorOf($2, $4, $6, FloatOrProperty::Literal(1)); }
    | PropertyReference
        {
            $$ = ColorOrProperty::Literal(0, 0, 0, 0);
            $$.property = PropertyIdOfToken($1);
        }
    ;

bind_list
    : BIND QuotedString ',' ChannelValue
        { $$ = new ParserChannelBindings; BindPassChannel($$, $2, $4); }
    | bind_list BIND QuotedString ',' ChannelValue
        { $$ = $1; BindPassChannel($$, $3, $5); }
    ;

material_items
    : %empty
    | material_items AMBIENT color_value    { TopPassState().ambient = $3; }
    | material_items DIFFUSE color_value    { TopPassState().diffuse = $3; }
    | material_items SPECULAR color_value   { TopPassState().specular = $3; }
    | material_items EMISSION color_value   { TopPassState().emission = $3; }
    | material_items SHININESS float_value  { TopPassState().shininess = $3; }
    ;

fog_items
    : %empty
    | fog_items COLOR color_value           { TopPassState().fogColor = $3; }
    | fog_items MODE FogModeValue           { TopPassState().fogMode = $3; }
    | fog_items DENSITY float_value         { TopPassState().fogDensity = $3; }
    | fog_items RANGE float_value ',' float_value
        { TopPassState().fogStart = $3; TopPassState().fogEnd = $5; }
    ;

stencil_items
    : %empty
    | stencil_items REF float_value         { TopPassState().stencilRef = $3; }
    | stencil_items READMASK float_value    { TopPassState().stencilReadMask = $3; }
    | stencil_items WRITEMASK float_value   { TopPassState().stencilWriteMask = $3; }
    | stencil_items COMP compare            { TopPassState().stencilGeneral.comp = $3; }
    | stencil_items STENCILPASS stencil_op  { TopPassState().stencilGeneral.pass = $3; }
    | stencil_items FAIL stencil_op         { TopPassState().stencilGeneral.fail = $3; }
    | stencil_items ZFAIL stencil_op        { TopPassState().stencilGeneral.zFail = $3; }
    | stencil_items COMPFRONT compare       { TopPassState().stencilFront.comp = $3; }
    | stencil_items PASSFRONT stencil_op    { TopPassState().stencilFront.pass = $3; }
    | stencil_items FAILFRONT stencil_op    { TopPassState().stencilFront.fail = $3; }
    | stencil_items ZFAILFRONT stencil_op   { TopPassState().stencilFront.zFail = $3; }
    | stencil_items COMPBACK compare        { TopPassState().stencilBack.comp = $3; }
    | stencil_items PASSBACK stencil_op     { TopPassState().stencilBack.pass = $3; }
    | stencil_items FAILBACK stencil_op     { TopPassState().stencilBack.fail = $3; }
    | stencil_items ZFAILBACK stencil_op    { TopPassState().stencilBack.zFail = $3; }
    ;

    /* Texture stages */

texture_stages
    : %empty                                { $$ = new std::vector<ParserTextureStage>; }
    | texture_stages texture_stage          { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

texture_stage
    : SETTEXTURE PropertyReference
        { $$ = new ParserTextureStage; $$->textureProperty = PropertyIdOfToken($2); }
    | SETTEXTURE PropertyReference '{' stage_items '}'
        { $$ = $4; $$->textureProperty = PropertyIdOfToken($2); }
    ;

stage_items
    : %empty                                { $$ = new ParserTextureStage; }
    | stage_items CONSTANTCOLOR color_value { $$ = $1; $$->constantColor = $3; $$->hasConstantColor = true; }
    | stage_items COMBINE combine_expr
        { $$ = $1; $$->colorCombiner = $$->alphaCombiner = static_cast<uint32_t>($3); }
    | stage_items COMBINE combine_expr ',' combine_expr
        {
            // The alpha word reads its two main arguments as alpha.
            $$ = $1;
            $$->colorCombiner = static_cast<uint32_t>($3);
            $$->alphaCombiner = static_cast<uint32_t>($5) | kCombinerAlphaArguments;
        }
    | stage_items MATRIX PropertyReference  { $$ = $1; $$->matrixProperty = PropertyIdOfToken($3); }
    ;

combiner_arg
    : CombinerSourceValue                   { $$ = $1; }
    | ONE '-' CombinerSourceValue           { $$ = $3 | 8; }
    ;

combiner_scale
    : %empty                                { $$ = 1; }
    | DOUBLE                                { $$ = 2; }
    | QUAD                                  { $$ = 4; }
    ;

combiner_op
    : '+'                                   { $$ = kCombinerAdd; }
    | '+' '-'                               { $$ = kCombinerAddSigned; }
    | '-'                                   { $$ = kCombinerSubtract; }
    | DOT3                                  { $$ = kCombinerDot3; }
    | DOT3RGBA                              { $$ = kCombinerDot3RGBA; }
    ;

combine_expr
    : combiner_arg combiner_scale           { $$ = CombineWord(kCombinerReplace, $1, 0, 0, $2); }
    | combiner_arg '*' combiner_arg combiner_scale { $$ = CombineWord(kCombinerModulate, $1, $3, 0, $4); }
    | combiner_arg combiner_op combiner_arg combiner_scale { $$ = CombineWord($2, $1, $3, 0, $4); }
    | combiner_arg LERP '(' CombinerSourceValue ')' combiner_arg combiner_scale
        { $$ = CombineWord(kCombinerLerp, $1, $6, $4, $7); }
    | combiner_arg '*' combiner_arg '+' combiner_arg combiner_scale
        { $$ = CombineWord(kCombinerMultiplyAdd, $1, $5, $3, $6); }
    | combiner_arg '*' combiner_arg '+' '-' combiner_arg combiner_scale
        { $$ = CombineWord(kCombinerMultiplyAddSigned, $1, $6, $3, $7); }
    | combiner_arg '*' combiner_arg '-' combiner_arg combiner_scale
        { $$ = CombineWord(kCombinerMultiplySubtract, $1, $5, $3, $6); }
    ;

    /* Programs */

subprogram_list
    : %empty                                { $$ = new ParserProgram; }
    | subprogram_list SUBPROGRAM QuotedString '{' subprogram_open subprogram_items '}'
        {
            $$ = $1;
            AppendSubProgram($$, $6);
            ReleaseTokenText($3);
            Context().skipSubProgram = false;
        }
    | subprogram_list SUBPROGRAM '{' subprogram_items '}'
        { $$ = $1; Context().skipSubProgram = false; AppendSubProgram($$, $4); }
    ;

subprogram_open
    : %empty
        { Context().skipSubProgram = IsRendererNotListed(Context().rendererType, $<token.text>-1); }
    ;

subprogram_items
    : %empty
        {
            $$ = Context().skipSubProgram ? nullptr : new ParserSubProgram;
            Context().subProgramHadErrors = false;
        }
    | subprogram_items QuotedString
        { $$ = $1; if ($$ != nullptr) $$->text = $2; ReleaseTokenText($2); }
    | subprogram_items BIND QuotedString ChannelValue
        { $$ = $1; BindSubProgramChannel($$, $3, $4); }
    | subprogram_items KEYWORDS '{' keyword_list '}'
        { $$ = $1; if ($$ != nullptr) SetSubProgramKeywords(*$$, *$4); delete $4; }
    | subprogram_items CONSTBUFFER QuotedString Number
        { $$ = $1; if ($$ != nullptr) AddConstantBuffer(*$$, $3, ProgramNumber($4, 0, kMaxConstantBufferBytes)); ReleaseTokenText($3); }
    | subprogram_items BINDCB QuotedString Number
        { $$ = $1; if ($$ != nullptr) AddBufferBinding(*$$, $3, ProgramIndex($4)); ReleaseTokenText($3); }
    | subprogram_items SETBUFFER Number PropertyReference
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->bufferParams.push_back({$4, ProgramIndex($3)});
            ReleaseTokenText($4);
        }
    | subprogram_items FLOAT Number PropertyReference         { $$ = $1; AddValue($$, kValueFloat, $3, 1, $4); }
    | subprogram_items VECTOR Number PropertyReference        { $$ = $1; AddValue($$, kValueFloat, $3, 4, $4); }
    | subprogram_items VECTOR Number PropertyReference Number { $$ = $1; AddValueWithCount($$, kValueFloat, $3, $5, $4); }
    | subprogram_items SCALARINT Number PropertyReference     { $$ = $1; AddValue($$, kValueInt, $3, 1, $4); }
    | subprogram_items VECTORINT Number PropertyReference Number { $$ = $1; AddValueWithCount($$, kValueInt, $3, $5, $4); }
    | subprogram_items SCALARBOOL Number PropertyReference    { $$ = $1; AddValue($$, kValueBool, $3, 1, $4); }
    | subprogram_items VECTORBOOL Number PropertyReference Number { $$ = $1; AddValueWithCount($$, kValueBool, $3, $5, $4); }
    | subprogram_items SCALARHALF Number PropertyReference    { $$ = $1; AddValue($$, kValueHalf, $3, 1, $4); }
    | subprogram_items VECTORHALF Number PropertyReference Number { $$ = $1; AddValueWithCount($$, kValueHalf, $3, $5, $4); }
    | subprogram_items SCALARSHORT Number PropertyReference   { $$ = $1; AddValue($$, kValueShort, $3, 1, $4); }
    | subprogram_items VECTORSHORT Number PropertyReference Number { $$ = $1; AddValueWithCount($$, kValueShort, $3, $5, $4); }
    | subprogram_items MATRIX Number PropertyReference        { $$ = $1; AddMatrix($$, kValueFloat, $3, $4, 4); }
    | subprogram_items MATRIX Number PropertyReference Number { $$ = $1; AddMatrixWithRows($$, kValueFloat, $3, $4, $5); }
    | subprogram_items MATRIXHALF Number PropertyReference    { $$ = $1; AddMatrix($$, kValueHalf, $3, $4, 4); }
    | subprogram_items MATRIXHALF Number PropertyReference Number { $$ = $1; AddMatrixWithRows($$, kValueHalf, $3, $4, $5); }
    | subprogram_items SETTEXTURE Number PropertyReference TextureDimensionValue Number
        { $$ = $1; AddTexture($$, $3, $4, $5, $6); }
    | subprogram_items SETTEXTURE Number PropertyReference TextureDimensionValue
        { $$ = $1; AddTexture($$, $3, $4, $5, $3); }
    | subprogram_items SETTEXTURE PropertyReference TextureDimensionValue
        {
            $$ = $1;
            const float next = $$ != nullptr ? static_cast<float>($$->textureParams.size()) : 0.0f;
            AddTexture($$, next, $3, $4, next);
        }
    ;

keyword_list
    : %empty                                { $$ = new std::vector<std::string>; }
    | keyword_list QuotedString             { $$ = $1; $$->emplace_back($2); ReleaseTokenText($2); }
    ;

%%

int fragmora_yylex()
{
    return Fragmora::Scanner::NextToken();
}

void fragmora_yyerror(const char* message)
{
    Fragmora::ReportParseError(message);
}

namespace Fragmora
{
int Parser::Parse()
{
    return fragmora_yyparse();
}

const char* TokenName(int code)
{
    if (code <= 0)
        return "end of input";
    return yytname[YYTRANSLATE(code)];
}
}
