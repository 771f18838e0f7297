-- Copy of orders: copies count, quantity, items left out, inputs, raw material,
-- traceability under a new slaughter date, batch from clause list 11, all or nothing.
BEGIN;
SELECT plan(20);

-- Fixture: a deboning line and a sausage line; a product with a sheet (a box
-- per unit), a product sold by another line's origin, one of an input material.
INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Empresa Um', 77);
INSERT INTO tavro_mat.unidade_medida VALUES ('KG', 'Quilo'), ('UN', 'Unidade'), ('CX', 'Caixa');
INSERT INTO tavro_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES (11, 1, 'Embalagens');
INSERT INTO tavro_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_almoxarifado, tipo_material) VALUES
    (5001, 'Caixa', 'UN', 11, 'E'), (1021, 'Linguiça', 'CX', NULL, 'P'), (1099, 'Tempero', 'KG', NULL, 'I');
INSERT INTO tavro_ven.linha (sequencial_linha, codigo_linha, descricao, origem) VALUES (1, 'L1', 'Produção', 'P'), (2, 'L2', 'Revenda', 'R');
INSERT INTO tavro_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, sequencial_linha) VALUES
    (21, '40010', 'Linguiça Toscana', 1021, 'CX', 1), (22, '40011', 'Calabresa', 1021, 'CX', 1),
    (23, '40012', 'Tempero Pronto', 1099, 'KG', 1), (24, '40013', 'Linguiça Revenda', 1021, 'CX', 2);
INSERT INTO tavro_pcp.ficha_tecnica (id_ficha_tecnica, sequencial_produto) VALUES (21, 21);
INSERT INTO tavro_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, especie, tipo, codigo_material, sequencial_produto, quantidade)
VALUES (1, 21, 'E', 'G', 5001, NULL, 1);
UPDATE tavro_ven.produto SET id_ficha_tecnica = 21 WHERE sequencial_produto = 21;
INSERT INTO tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_almoxarifado_insumo)
VALUES (4, 1, 'Embutidos', 'E', 11), (5, 1, 'Desossa', 'D', 11), (6, 1, 'Parada', 'E', 11);
UPDATE tavro_pcp.linha_producao SET ativa = 0 WHERE id_linha_producao = 6;
INSERT INTO tavro_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote) VALUES (9, 1, 12);
INSERT INTO tavro_pcp.familia (id_familia, codigo_familia, descricao) VALUES (1, 10, 'Suínos'), (2, 20, 'Bovinos');
INSERT INTO tavro_pcp.grupo (id_grupo, codigo_grupo, id_familia) VALUES (1, 1, 1), (2, 2, 2);
UPDATE tavro_ven.produto SET id_grupo = 1 WHERE sequencial_produto = 21;
UPDATE tavro_ven.produto SET id_grupo = 2 WHERE sequencial_produto = 22;

-- Source 100: an order of 130 on the sausage line, with an eligible product, a
-- product on two items, an input material and a product of a resale line.
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, id_familia, descricao, origem, situacao,
       data_programacao, quantidade, prioridade, liberado, data_encerramento)
VALUES (100, 1, 4, 1, 'Linguiças', 'P', 'C', current_date - 2, 130, 1, 1, current_date - 1),
       (101, 1, 4, NULL, NULL, 'E', 'A', current_date - 1, 7, 2, 0, NULL);
INSERT INTO tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto, quantidade_produzir,
       tipo_unidade_medida, id_parametro_lote, sif, data_abate, rastreabilidade, quantidade_produzida, situacao)
VALUES (1000, 100, 1, 21, 10, 'U', 9, 77, current_date - 3, 'CODIGO-ANTIGO', 4, 'C'),
       (1001, 100, 1, 22, 5, 'U', 9, 77, NULL, NULL, NULL, 'A'), (1002, 100, 1, 22, 6, 'U', 9, 77, NULL, NULL, NULL, 'A'),
       (1003, 100, 1, 23, 2, 'P', 9, 77, NULL, NULL, NULL, 'A'), (1004, 100, 1, 24, 3, 'U', 9, 77, NULL, NULL, NULL, 'A'),
       (1010, 101, 1, 23, 8, 'P', NULL, NULL, NULL, NULL, NULL, 'A'), (1011, 101, 1, 22, 9, 'U', NULL, NULL, NULL, NULL, NULL, 'A');
INSERT INTO tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, sequencial_produto, quantidade, data_abate, sobra)
VALUES (500, 100, 1, 21, 40, current_date - 3, 0), (501, 100, 1, 22, 15, current_date - 3, 0);

-- What the dialog warns about
SELECT results_eq($$SELECT codigo_produto FROM pkg_tabela_pcp.produtos_fora_rendimento(100) ORDER BY 1$$,
                  ARRAY['40012', '40013'], 'an input material and a resale line are outside the yield rules');
SELECT is_empty($$SELECT * FROM pkg_tabela_pcp.produtos_fora_rendimento(101)$$, 'an order not of origin P is not held to them');
UPDATE tavro.config_tavro SET utiliza_rendimento = 1;
SELECT results_eq($$SELECT codigo_produto FROM pkg_tabela_pcp.produtos_fora_rendimento(100) ORDER BY 1$$,
                  ARRAY['40011', '40012', '40013'], 'with yield control a product of another family is out too');
UPDATE tavro_ven.produto SET pertence_varias_familias = 1 WHERE sequencial_produto = 22;
SELECT results_eq($$SELECT codigo_produto FROM pkg_tabela_pcp.produtos_fora_rendimento(100) ORDER BY 1$$,
                  ARRAY['40012', '40013'], 'unless it may go under several families');
UPDATE tavro.config_tavro SET utiliza_rendimento = 0;
SELECT results_eq($$SELECT codigo_produto FROM pkg_tabela_pcp.produtos_repetidos(ARRAY[100::numeric]) $$,
                  ARRAY['40011'], 'a product on two items of the source is repeated');
SELECT results_eq($$SELECT codigo_produto FROM pkg_tabela_pcp.produtos_repetidos(ARRAY[100, 101]::numeric[])$$,
                  ARRAY['40011', '40012'], 'in a batch the sources are taken together');

-- Three copies of one order, with raw material and a new slaughter date
SELECT is(pkg_tabela_pcp.copiar_ordem_producao(100, current_date + 5, current_date + 4, current_date + 5, 5, NULL, 1, 3), 3,
          'three copies are asked, three are made');
CREATE TEMP TABLE copia AS SELECT id_tabela_pcp FROM tavro_pcp.tabela_pcp WHERE id_tabela_pcp NOT IN (100, 101);
SELECT results_eq($$SELECT count(*), min(t.quantidade), max(t.quantidade), min(t.id_linha_producao), max(t.id_linha_producao),
                           bool_and(t.situacao = 'A' AND t.liberado = 0 AND t.data_encerramento IS NULL),
                           bool_and(t.data_programacao = current_date + 5 AND t.descricao = 'Linguiças' AND t.origem = 'P'),
                           count(DISTINCT t.prioridade)
                      FROM tavro_pcp.tabela_pcp t JOIN copia c USING (id_tabela_pcp)$$,
                  $$VALUES (3::bigint, 130::numeric, 130::numeric, 5::numeric, 5::numeric, true, true, 3::bigint)$$,
                  'each copy is an open order of the source''s quantity on the chosen line, one after another');
SELECT results_eq($$SELECT i.sequencial_produto, i.quantidade_produzir, i.tipo_unidade_medida, i.id_parametro_lote, i.situacao,
                           i.quantidade_produzida, i.data_producao, i.data_etiqueta, i.data_abate, i.rastreabilidade
                      FROM tavro_pcp.item_tabela_pcp i JOIN copia c USING (id_tabela_pcp) ORDER BY i.id_item_tabela_pcp$$,
                  $$SELECT 21::numeric, 10::numeric, 'U'::varchar, 9::numeric, 'A'::varchar, NULL::numeric,
                           (current_date + 5)::timestamp(0), (current_date + 5)::timestamp(0), (current_date + 4)::timestamp(0),
                           pkg_parametros.formata_cod_rastreabilidade(1, 77, current_date + 4, '12')
                      FROM generate_series(1, 3)$$,
                  'only the eligible product is copied, open, with a traceability code of the new slaughter date');
SELECT results_eq($$SELECT count(*), sum(o.quantidade), bool_and(o.data_abate = current_date + 4 AND o.id_lote_abate IS NULL)
                      FROM tavro_pcp.ordem_producao o JOIN copia c USING (id_tabela_pcp)$$,
                  $$VALUES (6::bigint, 165::numeric, true)$$, 'each copy has the source''s raw material');
SELECT results_eq($$SELECT count(*), sum(x.consumo_previsto) FROM tavro_pcp.item_tabela_pcp_insumo x JOIN copia c USING (id_tabela_pcp)
                     WHERE x.codigo_material = 5001 AND x.origem = 'A'$$,
                  $$VALUES (3::bigint, 30.00000::numeric)$$, 'each copy has its inputs from the technical sheet');
SELECT is((SELECT count(*) FROM tavro_pcp.item_tabela_pcp WHERE id_tabela_pcp = 100), 5::bigint, 'the source keeps its items');

-- One copy without raw material and without dates
SELECT is(pkg_tabela_pcp.copiar_ordem_producao(100, NULL, NULL, NULL, 4, NULL, 0, 1), 1, 'the dialog''s default makes one copy');
SELECT results_eq($$SELECT t.quantidade, t.data_programacao = current_date - 2, i.data_producao, i.data_etiqueta, i.data_abate, i.rastreabilidade,
                           (SELECT count(*) FROM tavro_pcp.ordem_producao o WHERE o.id_tabela_pcp = t.id_tabela_pcp)
                      FROM tavro_pcp.tabela_pcp t JOIN tavro_pcp.item_tabela_pcp i USING (id_tabela_pcp)
                     WHERE t.id_tabela_pcp = currval('tavro_pcp.sq_tabela_pcp')$$,
                  $$VALUES (130::numeric, true, NULL::timestamp(0), NULL::timestamp(0), (current_date - 3)::timestamp(0), 'CODIGO-ANTIGO'::text, 0::bigint)$$,
                  'empty dates stay empty, the slaughter date and its code stay, no raw material');
SELECT is(pkg_tabela_pcp.copiar_ordem_producao(101, NULL, NULL, NULL, 4, NULL, 0, 0), 1, 'no copies asked is one copy');

-- Batch: the session's clause list 11, two copies of each
DELETE FROM tavro.clausula_in WHERE chave = 11;
INSERT INTO tavro.clausula_in (chave, numero) VALUES (11, 100), (11, 101);
SELECT is(pkg_tabela_pcp.copiar_ordem_producao(0, NULL, NULL, current_date + 6, 4, NULL, 0, 2), 4, 'two copies of each marked order');
SELECT results_eq($$SELECT descricao, quantidade, count(*) FROM tavro_pcp.tabela_pcp WHERE data_programacao = current_date + 6
                     GROUP BY 1, 2 ORDER BY 2$$,
                  $$VALUES (NULL::text, 7::numeric, 2::bigint), ('Linguiças', 130, 2)$$,
                  'an order without description is copied like any other');

-- All or nothing: an order that no longer exists stops the whole batch
INSERT INTO tavro.clausula_in (chave, numero) VALUES (11, 999);
CREATE TEMP TABLE antes AS SELECT count(*) AS n FROM tavro_pcp.tabela_pcp;
SELECT throws_like($$SELECT pkg_tabela_pcp.copiar_ordem_producao(0, NULL, NULL, current_date + 7, 4, NULL, 1, 1)$$,
                   '%999 não encontrada%', 'a missing source is refused');
SELECT is((SELECT count(*) FROM tavro_pcp.tabela_pcp), (SELECT n FROM antes), 'and no copy of the others is left');
SELECT throws_like($$SELECT pkg_tabela_pcp.copiar_ordem_producao(100, NULL, NULL, NULL, 6, NULL, 0, 1)$$,
                   '%desativada%', 'an inactive line is refused');

SELECT * FROM finish();
ROLLBACK;
