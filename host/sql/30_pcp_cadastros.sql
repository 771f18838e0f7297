-- Production planning registers: lines, processes, parameters, families,
-- groups, lots, technical sheets, shifts, languages, terminals, users.

CREATE TABLE tavro_pcp.processo (
    id_processo  numeric PRIMARY KEY,
    descricao    text NOT NULL
);

CREATE TABLE tavro_pcp.idioma (
    id_idioma  numeric PRIMARY KEY,
    descricao  text NOT NULL
);

CREATE TABLE tavro_pcp.turno_producao (
    id_turno_producao  numeric PRIMARY KEY,
    descricao          text NOT NULL
);

CREATE TABLE tavro_pcp.cor (
    id_cor     numeric PRIMARY KEY,
    descricao  text NOT NULL
);

CREATE TABLE tavro_pcp.procedencia (
    id_procedencia    numeric PRIMARY KEY,
    descricao         text NOT NULL,
    metodo_custo_mp   varchar(3)
);

CREATE TABLE tavro_pcp.mix_corte (
    id_mix_corte  numeric PRIMARY KEY,
    descricao     text NOT NULL
);

CREATE TABLE tavro_pcp.parametro_balanca (
    id_parametro_balanca       numeric PRIMARY KEY,
    nome_alias                 text NOT NULL,
    codigo_empresa             numeric,
    utiliza_terminal_desossa   numeric DEFAULT 0
);

CREATE TABLE tavro_pcp.linha_producao (
    id_linha_producao                numeric PRIMARY KEY,
    codigo_empresa                   numeric NOT NULL REFERENCES tavro_fis.empresa,
    descricao                        text NOT NULL,
    ativa                            numeric DEFAULT 1,
    tipo_processo                    varchar(1) NOT NULL CHECK (tipo_processo IN ('D', 'M', 'T', 'E', 'I', 'B')),
    operacao_producao                numeric DEFAULT 1,
    operacao_reprocesso              numeric DEFAULT 0,
    operacao_reclassificacao         numeric DEFAULT 0,
    possui_etapas_producao           numeric DEFAULT 0,
    utiliza_turno_producao           numeric DEFAULT 0,
    utiliza_mix_corte                numeric DEFAULT 0,
    pesagem                          numeric DEFAULT 0,
    forma_entrada_padrao             varchar(1),
    gera_requisicao_automatica       numeric DEFAULT 0,
    gera_materia_prima_produto       numeric DEFAULT 0,
    utiliza_un_medida_insumo_cons    numeric DEFAULT 0,
    controlar_insumo                 numeric DEFAULT 0,
    tipo_movimentacao_requisicao     numeric REFERENCES tavro_mat.tipo_movimentacao,
    codigo_conta_contabil_consumo    numeric REFERENCES tavro_fis.conta_contabil,
    ativar_validacao_procedencia     numeric DEFAULT 0,
    codigo_almoxarifado_producao     numeric REFERENCES tavro_mat.almoxarifado,
    codigo_almoxarifado_insumo       numeric REFERENCES tavro_mat.almoxarifado,
    codigo_objeto_custo              numeric REFERENCES tavro_ger.objeto_custo,
    data_producao_igual_program      numeric DEFAULT 0,
    valida_data_encerramento_op      varchar(1),          -- 'M', 'I' or other
    permite_fechar_op_elaboracao     numeric DEFAULT 0,
    reabertura_producao              numeric,
    dias_limite_data_abate           numeric,
    dias_futuro_data_etiqueta        numeric,
    obriga_ordem_recebimento_op      numeric DEFAULT 0,
    lote_abate_etiqueta              numeric DEFAULT 0,
    lote_abate_etiqueta_op           numeric DEFAULT 0,
    lote_abate_etiqueta_op_default   numeric DEFAULT 0,
    informar_qtde_pecas              numeric DEFAULT 0,
    editar_modificar_tara            numeric DEFAULT 0,
    permite_informar_dias_validade   numeric DEFAULT 0,
    producao_conjunta                numeric DEFAULT 0     -- inputs belong to the order as a whole
);
CREATE INDEX linha_producao_empresa ON tavro_pcp.linha_producao (codigo_empresa);

CREATE TABLE tavro_pcp.linha_producao_processo (
    id_linha_producao_processo  numeric PRIMARY KEY,
    id_linha_producao           numeric NOT NULL REFERENCES tavro_pcp.linha_producao,
    id_processo                 numeric NOT NULL REFERENCES tavro_pcp.processo,
    sequencia                   numeric NOT NULL,
    agrupar                     numeric,
    pesagem_entrada             varchar(1),
    pesagem_saida               varchar(1),
    codigo_almoxarifado         numeric REFERENCES tavro_mat.almoxarifado,
    imprimir_etiqueta           numeric DEFAULT 0,
    UNIQUE (id_linha_producao, id_processo)
);

CREATE TABLE tavro_pcp.usuario_linha_producao (
    id_linha_producao  numeric NOT NULL REFERENCES tavro_pcp.linha_producao,
    usuario            text NOT NULL,
    PRIMARY KEY (id_linha_producao, usuario)
);

CREATE TABLE tavro_pcp.parametro_usuario_liberacao (
    usuario          text PRIMARY KEY,
    tipo_permissao   varchar(1) NOT NULL CHECK (tipo_permissao IN ('L', 'D', 'A'))
);

CREATE TABLE tavro_pcp.parametros (
    codigo_empresa                  numeric PRIMARY KEY REFERENCES tavro_fis.empresa,
    finaliza_ordem_automatico       numeric DEFAULT 0,
    usa_ordem_producao_generica     numeric DEFAULT 0,
    filtrar_ordem_venda_linha       numeric DEFAULT 0,
    localiza_materia_prima_desossa  numeric DEFAULT 0,
    dias_limite_prod_retroativa     numeric DEFAULT 0,
    relaciona_recepcao_com_op       numeric DEFAULT 0,
    exige_produto_materia_prima_op  numeric DEFAULT 0,
    imprime_lote_abate_testeira     numeric DEFAULT 0,
    controla_producao_terminal      numeric DEFAULT 0,
    certificado_recepcao_etiqueta   numeric DEFAULT 0,
    lote_producao                   numeric DEFAULT 0,
    percentual_variacao_peso        numeric DEFAULT 0,
    informar_layout_reprocesso      numeric DEFAULT 0,
    exibir_fator_ficha              numeric DEFAULT 0,
    utiliza_producao_encomenda      numeric DEFAULT 0,
    id_layout_exp                   numeric REFERENCES tavro_ven.layout_exp
);

CREATE TABLE tavro_pcp.familia (
    id_familia        numeric PRIMARY KEY,
    codigo_familia    numeric NOT NULL,
    descricao         text NOT NULL,
    codigo_empresa    numeric REFERENCES tavro_fis.empresa,
    peso_medio        numeric,
    rendimento_total  numeric,
    ativo             numeric DEFAULT 1,
    tipo_processo     varchar(1)           -- the line type the family serves; null: any
);
CREATE INDEX familia_codigo ON tavro_pcp.familia (codigo_familia);

CREATE TABLE tavro_pcp.familia_materia_prima (
    id_familia       numeric NOT NULL REFERENCES tavro_pcp.familia,
    codigo_material  numeric NOT NULL REFERENCES tavro_mat.material,
    PRIMARY KEY (id_familia, codigo_material)
);

CREATE TABLE tavro_pcp.grupo (
    id_grupo             numeric PRIMARY KEY,
    codigo_grupo         numeric NOT NULL,
    descricao            text,
    id_familia           numeric REFERENCES tavro_pcp.familia,
    sequencial_produto   numeric REFERENCES tavro_ven.produto,
    tipo_grupo           varchar(1),
    rendimento_padrao    numeric,
    apuracao_rendimento  varchar(1) CHECK (apuracao_rendimento IN ('P', 'R', 'M', 'D'))
);

CREATE TABLE tavro_pcp.grupo_materia_prima (
    id_grupo            numeric NOT NULL REFERENCES tavro_pcp.grupo,
    sequencial_produto  numeric NOT NULL REFERENCES tavro_ven.produto,
    PRIMARY KEY (id_grupo, sequencial_produto)
);

CREATE TABLE tavro_pcp.parametro_lote (
    id_parametro_lote  numeric PRIMARY KEY,
    codigo_empresa     numeric REFERENCES tavro_fis.empresa,
    numero_lote        numeric NOT NULL,
    descricao          text,
    operacao           varchar(2) CHECK (operacao IN ('PR', 'RP', 'RC')),
    sobra_producao     numeric DEFAULT 0,
    origem             varchar(1),
    rendimento         numeric
);

CREATE TABLE tavro_pcp.familia_lote (
    id_familia         numeric NOT NULL REFERENCES tavro_pcp.familia,
    id_parametro_lote  numeric NOT NULL REFERENCES tavro_pcp.parametro_lote,
    PRIMARY KEY (id_familia, id_parametro_lote)
);

CREATE TABLE tavro_pcp.parametro_lote_usuario (
    id_parametro_lote  numeric NOT NULL REFERENCES tavro_pcp.parametro_lote,
    usuario            text NOT NULL,
    PRIMARY KEY (id_parametro_lote, usuario)
);

CREATE TABLE tavro_pcp.mix_corte_item (
    id_mix_corte_item   numeric PRIMARY KEY,
    id_mix_corte        numeric NOT NULL REFERENCES tavro_pcp.mix_corte,
    sequencial_produto  numeric NOT NULL REFERENCES tavro_ven.produto,
    id_processo         numeric REFERENCES tavro_pcp.processo,
    percentual          numeric NOT NULL           -- share of the programmed quantity
);

-- Technical sheet (bill of materials). Quantities of the items are per unit
-- of the sheet's product (per kg for weight products, per box otherwise).
CREATE TABLE tavro_pcp.ficha_tecnica (
    id_ficha_tecnica    numeric PRIMARY KEY,
    sequencial_produto  numeric REFERENCES tavro_ven.produto,
    descricao           text,
    id_cor              numeric REFERENCES tavro_pcp.cor,
    fator               numeric DEFAULT 1,
    tipo                varchar(1) DEFAULT 'P',     -- 'P' finished product, 'C' component
    ativa               numeric DEFAULT 1
);

CREATE TABLE tavro_pcp.ficha_tecnica_item (
    id_ficha_tecnica_item        numeric PRIMARY KEY,
    id_ficha_tecnica             numeric NOT NULL REFERENCES tavro_pcp.ficha_tecnica,
    id_ficha_tecnica_item_pai    numeric REFERENCES tavro_pcp.ficha_tecnica_item,
    especie                      varchar(1),        -- 'M' raw material, 'E' packaging, 'I' input
    tipo                         varchar(1),        -- 'C' component, 'M' raw material, other group
    codigo_material              numeric REFERENCES tavro_mat.material,
    sequencial_produto           numeric REFERENCES tavro_ven.produto,   -- raw-material product
    id_ficha_tecnica_componente  numeric REFERENCES tavro_pcp.ficha_tecnica,
    id_processo                  numeric REFERENCES tavro_pcp.processo,
    codigo_unidade_medida        varchar(6) REFERENCES tavro_mat.unidade_medida,
    quantidade                   numeric NOT NULL DEFAULT 0,
    descricao                    text
);
CREATE INDEX ficha_tecnica_item_ficha ON tavro_pcp.ficha_tecnica_item (id_ficha_tecnica);

CREATE TABLE tavro_pcp.ficha_tecnica_item_sub (
    id_ficha_tecnica_item_sub  numeric PRIMARY KEY,
    id_ficha_tecnica_item      numeric NOT NULL REFERENCES tavro_pcp.ficha_tecnica_item,
    codigo_material            numeric REFERENCES tavro_mat.material,
    quantidade                 numeric
);

CREATE TABLE tavro_pcp.ficha_tecnica_processo (
    id_ficha_tecnica_processo  numeric PRIMARY KEY,
    id_ficha_tecnica           numeric NOT NULL REFERENCES tavro_pcp.ficha_tecnica,
    id_processo                numeric NOT NULL REFERENCES tavro_pcp.processo,
    sequencia                  numeric
);

CREATE TABLE tavro_pcp.ficha_tecnica_unidade (
    id_ficha_tecnica_unidade  numeric PRIMARY KEY,
    id_ficha_tecnica          numeric NOT NULL REFERENCES tavro_pcp.ficha_tecnica,
    codigo_unidade_medida     varchar(6) REFERENCES tavro_mat.unidade_medida,
    fator                     numeric
);

-- Links of the product to planning registers created here.
ALTER TABLE tavro_ven.produto
    ADD FOREIGN KEY (id_ficha_tecnica) REFERENCES tavro_pcp.ficha_tecnica,
    ADD FOREIGN KEY (id_grupo) REFERENCES tavro_pcp.grupo,
    ADD FOREIGN KEY (id_idioma) REFERENCES tavro_pcp.idioma;

CREATE TABLE tavro_ven.produto_pcp (
    sequencial_produto  numeric NOT NULL REFERENCES tavro_ven.produto,
    id_idioma           numeric NOT NULL REFERENCES tavro_pcp.idioma,
    PRIMARY KEY (sequencial_produto, id_idioma)
);

ALTER TABLE tavro_pec.especie_gado ADD FOREIGN KEY (id_familia) REFERENCES tavro_pcp.familia;
ALTER TABLE tavro_pec.ordem_compra_gado ADD FOREIGN KEY (id_linha_producao) REFERENCES tavro_pcp.linha_producao;
